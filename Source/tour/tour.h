// The tour: every public drawing and text operation, with its edge cases, one group a scene.
// A second application of the library, built as an image of its own and into the host build,
// so that both runs can be compared scene by scene.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Every group of the tour but the Unicode ones, each followed by a pause of 100 ms (a scene).
void tour_pass(void);
// The Unicode text path's groups, a scene each: an image of their own (the SAM7X's 256 KB of
// flash do not hold the full-screen picture and the Unicode path beside everything else).
void tour_unicode_pass(void);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
namespace tour {

// One name per scene, in the order tour_pass shows them.
inline constexpr const char* kSceneNames[] = {
    "Fills",          "Points and lines", "Angled lines",  "Shapes",         "Outlines",
    "Bitmaps and bar graph", "Small picture", "Test pattern", "Full-screen picture", "Read-back",
    "Small text",     "Grid text",        "Console and buttons", "Persian effects", "Persian attributes"};
inline constexpr unsigned kSceneCount = sizeof kSceneNames / sizeof kSceneNames[0];
// The same for tour_unicode_pass.
inline constexpr const char* kUnicodeSceneNames[] = {"Unicode text", "Unicode wrapping",
                                                     "Unicode UTF-16 and attributes"};
inline constexpr unsigned kUnicodeSceneCount = sizeof kUnicodeSceneNames / sizeof kUnicodeSceneNames[0];

}  // namespace tour
#endif
