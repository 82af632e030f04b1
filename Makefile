# The two commands: `make demo` and `make test`. Everything else is a step they use.
JOBS ?= $(shell nproc)
HOST_TOOLS := build/host-release/tools/tft32

.PHONY: demo test deps host host-release images golden fuzz clean

deps:
	@scripts/install-deps

images: deps
	cmake --preset sam7x >/dev/null
	cmake --build --preset sam7x -j $(JOBS)
	cmake --preset lpc17xx >/dev/null
	cmake --build --preset lpc17xx -j $(JOBS)

host: deps
	cmake --preset host >/dev/null
	cmake --build --preset host -j $(JOBS)

host-release: deps
	cmake --preset host-release >/dev/null
	cmake --build --preset host-release -j $(JOBS)

demo: images host-release
	$(HOST_TOOLS)/tft32 demo --out out

test: images host
	ctest --preset host -j $(JOBS)

clean:
	rm -rf build out
