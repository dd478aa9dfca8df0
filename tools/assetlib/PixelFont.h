#pragma once

#include <optional>
#include <string>
#include <vector>

namespace blockfall::tools {

// The built-in 7-pixel-high capital font of the `text` drawing step. Small
// on purpose: logos, key caps and labels, not paragraphs (the game draws its
// own texts with a real font at run time).
class PixelFont {
public:
    static constexpr int HEIGHT = 7;

    struct Glyph {
        int width = 0;
        std::vector<std::string> rows;  // HEIGHT rows of '#' (ink) and '.'
    };

    // Lower-case letters share the capitals. nullopt: no glyph for c.
    static std::optional<Glyph> Find(char c);
    // Width in font pixels of text with spacing pixels between glyphs;
    // characters without a glyph count as zero.
    static int Measure(const std::string& text, int spacing);
};

}  // namespace blockfall::tools
