// Every firmware test starts from the firmware's globals as the image loads them, whatever
// the tests before it in the same process left behind: their values are taken before main
// (nothing has run the firmware yet) and put back before each test. So a test program
// passes alike as one process, shuffled, and as one process per test.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "board/host/host.h"
#include "demo/demo.h"
#include "lcd.h"
#include "unicode/font.h"

namespace {

// The bytes of one global, as loaded.
struct Saved {
    void* where;
    std::vector<unsigned char> bytes;
};

template <class T>
Saved saved(T& global) {
    void* where = const_cast<void*>(static_cast<const volatile void*>(&global));
    const auto* first = static_cast<const unsigned char*>(where);
    return {where, {first, first + sizeof(T)}};
}

// The firmware's writable state: the driver's, the texts', the board's.
std::vector<Saved> take_load_values() {
    std::vector<Saved> values = {
        saved(DeviceCode), saved(POINT_COLOR), saved(BACK_COLOR), saved(TextColor), saved(BackColor),
        saved(x_text),     saved(y_text),      saved(x_font),     saved(y_font),    saved(x_base),
        saved(font_color), saved(effect),      saved(italic),     saved(highlight), saved(highlight_color),
        saved(fa_num),     saved(lcd_buf),     saved(window::detail::command_frame), saved(clip::area),
        saved(pixels::window_narrowed),
    };
#if defined(family_AT91SAM7X)
    values.push_back(saved(crystal));
    values.push_back(saved(x));
    values.push_back(saved(y));
#else
    values.push_back(saved(SystemCoreClock));
#endif
    return values;
}

class RestoreLoadValues : public ::testing::EmptyTestEventListener {
public:
    RestoreLoadValues() : values_(take_load_values()) {}
    void OnTestStart(const ::testing::TestInfo&) override {
        for (const Saved& v : values_) std::memcpy(v.where, v.bytes.data(), v.bytes.size());
        unicode::set_text_font(nullptr);  // the Unicode path's selected font, as loaded
    }

private:
    std::vector<Saved> values_;
};

// GoogleTest owns its listeners and deletes them at exit; this hands it one.
const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(std::make_unique<RestoreLoadValues>().release());
    return true;
}();

}  // namespace
