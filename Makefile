# The two commands: `make demo` and `make test`. Everything else is a step they use.
JOBS ?= $(shell nproc)
HOST_TOOLS := build/host-release/tools/tft32

# Ordinary Persian for the picture of the two text paths: ZWNJ, a date and a number in Persian
# digits, a Latin product name, an Arabic comma, a word in parentheses, lam-alef, a question mark.
PERSIAN_PARAGRAPH := امروز ۱۴۰۳/۰۵/۱۲ کتاب‌ها را روی KZR-320 خواندم، ولی آیا لازم است ۲ بار (دوباره) بخوانم؟

PREFIX ?= /usr/local
# Under `make test` (QUIET_BUILDS set) each build's output, the memory use of every image
# among it, goes to build/PRESET-build.log and is shown only when the build fails.
QUIET_BUILDS ?=
# $(call build_preset,PRESET)
build_preset = $(if $(QUIET_BUILDS),@mkdir -p build && echo "building $(1) (log: build/$(1)-build.log)" && \
	{ cmake --build --preset $(1) -j $(JOBS) > build/$(1)-build.log 2>&1 || { cat build/$(1)-build.log; exit 1; }; },\
	cmake --build --preset $(1) -j $(JOBS))

.PHONY: demo test test-plan bench install deps host host-release images examples golden sheet-picture fuzz flash clean run docs

deps:
	@scripts/install-deps

images: deps
	@cmake --preset sam7x >/dev/null
	$(call build_preset,sam7x)
	@cmake --preset lpc17xx >/dev/null
	$(call build_preset,lpc17xx)

# The example applications are part of each board's image build: build/<board>/examples/.
examples: images
	@ls build/sam7x/examples/*.elf build/lpc17xx/examples/*.elf

host: deps
	@cmake --preset host >/dev/null
	$(call build_preset,host)

host-release: deps
	cmake --preset host-release >/dev/null
	cmake --build --preset host-release -j $(JOBS)

demo: images host-release
	$(HOST_TOOLS)/tft32 demo --out out
	@mkdir -p out/sheets
	@$(HOST_TOOLS)/tft32 gallery -o out/sheets/gallery.png
	@$(HOST_TOOLS)/tft32 latin-screen -o out/sheets/latin-screen.png
	@$(HOST_TOOLS)/tft32 glyphs --size 2 -o out/sheets/glyphs.png
	@for f in Font_24x16 asc2_1206 asc2_1608; do $(HOST_TOOLS)/tft32 font-sheet --font $$f -o out/sheets/$$f.png || exit 1; done
	@$(HOST_TOOLS)/tft32 text --compare --size 1 "$(PERSIAN_PARAGRAPH)" -o out/sheets/persian-paragraph.png \
		2> out/sheets/persian-paragraph-single-byte.txt
	@$(HOST_TOOLS)/tft32 text --compare --size 1 --font 12x16 "$(PERSIAN_PARAGRAPH)" -o out/sheets/persian-paragraph-12x16.png 2> /dev/null
	@for f in noto-16 noto-16-smooth noto-24 noto-24-smooth; do \
		$(HOST_TOOLS)/tft32 glyphs --font $$f --size 1 --scale 1 -o out/sheets/glyphs-$$f.png || exit 1; \
		$(HOST_TOOLS)/tft32 text --font $$f --size 1 "$(PERSIAN_PARAGRAPH)" -o out/sheets/persian-paragraph-$$f.png || exit 1; \
	done
	@echo "Sheets for review: out/sheets/ (gallery, latin-screen, glyphs, the three Latin fonts, persian-paragraph: the single-byte path above the Unicode one, in the 12x16 tables and in the Noto font; glyphs-noto-*: every glyph of the Unicode path's fonts, persian-paragraph-noto-*: the paragraph in each); the titles are the demo's Title scene"

# One line per build and per test program, the output of failures, ctest's summary
# (scripts/run-tests).
test: QUIET_BUILDS = 1
test: test-plan images host
	@scripts/run-tests $(JOBS)

# An application on the emulated boards, its scenes and contact sheet in out/<name>/:
# make run APP=hello (an example, on both boards) or APP=path/to/app.elf [BOARD=...] (one
# image; the board from the path when it names one).
run: images host-release
	@test -n "$(APP)" || { echo "usage: make run APP=hello | APP=build/sam7x/examples/hello.elf [BOARD=sam7x|lpc17xx]"; exit 2; }
	@if [ "$(suffix $(APP))" = ".elf" ]; then \
		board="$(or $(BOARD),$(if $(findstring lpc17xx,$(APP)),lpc17xx,sam7x))"; \
		$(HOST_TOOLS)/tft32 emu --board $$board --elf $(APP) --sheet || exit $$?; \
	else \
		for board in $(or $(BOARD),sam7x lpc17xx); do \
			$(HOST_TOOLS)/tft32 emu --board $$board --elf build/$$board/examples/$(APP).elf --sheet || exit $$?; \
		done; \
	fi

# Said before the builds begin, so that a long quiet build is expected.
test-plan:
	@echo "make test: builds both firmware images and the sanitizer build of everything, then runs every test;"
	@echo "           from a clean clone without ccache about 3 min on an idle 15-core machine (measured: 3.1 min)"
	@echo "           and about 8 min with JOBS=4 on a busy one (7.9 min); less where ccache holds the objects"

# The SDK into $(PREFIX): the command line (tft32, its board programs, tft32-image,
# tft32-flash) into bin/, each board's static library, start-up code and linker script into
# lib/tft32/<board>/, the headers into include/tft32/<board>/, the CMake package
# (find_package(tft32 CONFIG): tft32::sam7x, tft32::lpc17xx, tft32_add_image) and the
# toolchain files into lib/cmake/tft32/, the showcase images, the project template and the
# flashing procedure into share/tft32/ (cmake/sdk.cmake).
install: images host-release
	cmake --install build/host-release --prefix $(PREFIX)
	cmake --install build/sam7x --prefix $(PREFIX)
	cmake --install build/lpc17xx --prefix $(PREFIX)
	@echo "tft32 SDK installed in $(PREFIX); with $(PREFIX)/bin on the PATH, tft32 new DIR starts a project"

# The figures of both boards: `tft32 emu bench` on the real images (the table, and
# out/bench.json), then the host build's own speed (Google Benchmark).
bench: images host-release
	@mkdir -p out
	$(HOST_TOOLS)/tft32 emu bench --json out/bench.json
	build/host-release/benchmarks/host_drawing_bench_sam7x
	build/host-release/benchmarks/host_drawing_bench_lpc17xx
	build/host-release/benchmarks/host_bus_bench

# The reference of every public function, type, macro and constant of the headers the SDK
# installs, with Doxygen, into out/docs/html/index.html (tools/docs, cmake/reference.cmake);
# it fails, naming them, when a public member has no comment.
docs: deps
	@cmake --preset host-release >/dev/null
	cmake --build --preset host-release -j $(JOBS) --target docs

# Rewrites the reference images of the golden tests from the host build. Run it only after
# looking at the scenes (make demo, out/index.html): the tests trust these files.
golden: host-release
	build/host-release/tools/tft32/tft32-sam7x demo --quiet --no-animation --out tests/golden
	build/host-release/tools/tft32/tft32-lpc17xx demo --quiet --no-animation --out tests/golden
	@echo "References written to tests/golden/; review them with git diff before committing."

# The README's picture of the contact sheet: the top of a fresh `make demo` sheet (the heading,
# both boards' run notes and scenes 1-4, the last of them the title), as headless Chromium
# draws out/index.html. Chromium comes only with this target (scripts/install-deps docs).
SHEET_PICTURE := docs/images/contact-sheet.png
SHEET_WINDOW := 800,1878
sheet-picture: demo
	@scripts/install-deps docs
	@mkdir -p build/chromium
	chromium --headless $(if $(filter 0,$(shell id -u)),--no-sandbox) --disable-gpu --hide-scrollbars \
		--user-data-dir=build/chromium --window-size=$(SHEET_WINDOW) --screenshot=$(SHEET_PICTURE) \
		file://$(CURDIR)/out/index.html 2>build/chromium/screenshot.log
	@echo "$(SHEET_PICTURE) written; look at it before committing"

# Runs every fuzz harness for FUZZ_SECONDS (default 300), JOBS at a time, in a clang build of their own
# (build/fuzz), and reports the executions of each and any finding.
FUZZ_SECONDS ?= 300
fuzz: deps
	cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
		-DTFT32_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build build/fuzz --target fuzz_harnesses -j $(JOBS)
	tests/fuzz/run_fuzzers.sh --build build/fuzz/tests/fuzz --seconds $(FUZZ_SECONDS) --work build/fuzz/runs --jobs $(JOBS)

# Writes an image into the chip through OpenOCD: make flash BOARD=sam7x|lpc17xx [ELF=...]
# [ADAPTER=cmsis-dap|jlink|ftdi/olimex-arm-usb-ocd-h|...] [TRANSPORT=jtag|swd]. Without ELF
# the board's own image is built first.
BOARD ?=
ELF ?=
ADAPTER ?= cmsis-dap
TRANSPORT ?=
flash: deps
	@test -n "$(BOARD)" || { echo "make flash: give BOARD=sam7x or BOARD=lpc17xx"; exit 2; }
	@if [ -z "$(ELF)" ]; then cmake --preset $(BOARD) >/dev/null && cmake --build --preset $(BOARD) -j $(JOBS); fi
	scripts/flash --board $(BOARD) --adapter $(ADAPTER) $(if $(ELF),--elf $(ELF)) $(if $(TRANSPORT),--transport $(TRANSPORT))

clean:
	rm -rf build out
