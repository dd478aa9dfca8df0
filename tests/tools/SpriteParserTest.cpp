/*
 * Checks the sprite script parser, which turns text into named pictures. Scripts are passed in as
 * strings and included files come from a map, so no test here reads the disk. Broken scripts must
 * give an exact message and position; good ones are checked pixel by pixel, for pictures typed as
 * rows of palette keys, copies of them, and pictures built from drawing steps.
 */
#include "SpriteParser.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace blockfall::tools;

namespace {

// The map stands in for the folder: the parser asks the callback for an included file and gets its
// text, or nullopt when the path is missing, which leads to the "cannot read" error. Keys need the
// script's folder in front, because 'include base.palette' in art/t.sprite is looked up as
// art/base.palette.
SpriteParseResult ParseText(const std::string& text, std::map<std::string, std::string> files = {}) {
    return SpriteParser::Parse("art/t.sprite", text, [files](const std::string& path) -> std::optional<std::string> {
        auto it = files.find(path);
        if (it == files.end()) {
            return std::nullopt;
        }
        return it->second;
    });
}

// The pointer refers into result, so result must outlive it. Gives nullptr when no picture has
// that name.
const Picture* Find(const SpriteParseResult& result, const std::string& name) {
    for (const auto& picture : result.pictures) {
        if (picture.name == name) {
            return &picture;
        }
    }
    return nullptr;
}

const Rgba WHITE{255, 255, 255, 255};
const Rgba RED{255, 0, 0, 255};
// Comparison takes in the colour channels too, so pixels left empty or erased must be zero in all
// four, not just in alpha.
const Rgba CLEAR{0, 0, 0, 0};

}  // namespace

TEST(SpriteParser, BadScriptsNameFileLineAndColumn) {
    struct Case {
        const char* text;
        const char* error;
    };
    // The column shows which part is at fault. A row that is too wide is reported at its first
    // extra pixel, a short one just after its last. An unknown option points at its name, a bad
    // option value at the text after '=': 'ease=fast' starts at column 30, the error says 35. A
    // character without a glyph is found inside the string. Missing rows are reported at the
    // 'frame' line, as the file has no later line to name.
    const Case cases[] = {
        {"bogus 1\n", "art/t.sprite:1:1: unknown keyword 'bogus'"},
        {"colour a #12345\n", "art/t.sprite:1:10: expected #RRGGBB or #RRGGBBAA, got '#12345'"},
        {"colour ab #ffffff\n", "art/t.sprite:1:8: palette key must be one character other than '.' and '#', got 'ab'"},
        {"# art\nframe x\n", "art/t.sprite:2:1: 'frame' needs a 'size W H' line before it"},
        {"size 0 4\n", "art/t.sprite:1:6: size must be 1..2048"},
        {"colour a #ffffff\nsize 2 1\nframe x\naaa\n", "art/t.sprite:4:3: row is wider than 2 pixels"},
        {"colour a #ffffff\nsize 2 1\nframe x\na\n", "art/t.sprite:4:2: row has 1 pixels, expected 2"},
        {"size 1 1\nframe x\nb\n", "art/t.sprite:3:1: colour 'b' is not in the palette"},
        {"size 1 2\nframe x\n.\n", "art/t.sprite:2:1: needs 2 rows of pixels, the file ends after 1"},
        {"size 1 1\nframe x\n.\nframe x\n.\n", "art/t.sprite:4:7: picture 'x' is already defined in this file"},
        {"size 1 1\nframe bad/name\n.\n",
         "art/t.sprite:2:7: picture name may use only letters, digits, '_' and '-', got 'bad/name'"},
        {"copy a b\n", "art/t.sprite:1:8: no picture 'b' earlier in this file"},
        {"include ../x.palette\n", "art/t.sprite:1:9: include names a file in the same folder, without '/'"},
        {"include gone.palette\n", "art/t.sprite:1:9: cannot read 'art/gone.palette'"},
        {"picture p 2 2\nfill #ffffff\n", "art/t.sprite:1:1: picture 'p' has no 'end' line"},
        {"picture p 2 2\n  blur 3\nend\n", "art/t.sprite:2:3: unknown drawing step 'blur'"},
        {"picture p 2 2\nrect 0 0 x 1 #ffffff\nend\n", "art/t.sprite:2:10: expected a whole number, got 'x'"},
        {"picture p 2 2\nrect 0 0 1\nend\n", "art/t.sprite:2:12: 'rect' needs X Y W H COLOUR"},
        {"picture p 2 2\ndisc 1 1 1 #ffffff blur=2\nend\n", "art/t.sprite:2:20: unknown option 'blur' for 'disc'"},
        {"picture p 2 2\nradial 1 1 1 w #000000\nend\n", "art/t.sprite:2:14: colour 'w' is not in the palette"},
        {"picture p 2 2\nradial 1 1 1 #ffffff #000000 ease=fast\nend\n",
         "art/t.sprite:2:35: 'ease' must be one of linear, in, out, smooth"},
        {"picture p 2 2\npoly #ffffff 0,0 1;1 0,1\nend\n", "art/t.sprite:2:18: expected a point X,Y, got '1;1'"},
        {"picture p 8 8\ntext 0 0 #ffffff \"A~\"\nend\n", "art/t.sprite:2:20: the pixel font has no glyph for '~'"},
        {"picture p 8 8\ntext 0 0 #ffffff \"AB\nend\n", "art/t.sprite:2:18: string has no closing '\"'"},
        {"picture p 8 8\ntext 0 #ffffff \"AB\"\nend\n", "art/t.sprite:2:16: 'text' needs X Y COLOUR before the string"},
        {"picture p 8 8\nstamp q 0 0\nend\n", "art/t.sprite:2:7: no picture 'q' earlier in this file"},
        {"picture p 8 8\ntrees 3 2 4 #ffffff\nend\n", "art/t.sprite:2:1: 'trees' stands on a 'hills' line; put one before it"},
    };
    for (const Case& c : cases) {
        SpriteParseResult result = ParseText(c.text);
        ASSERT_TRUE(result.error.has_value()) << c.text;
        EXPECT_EQ(result.error->Describe(), c.error) << c.text;
    }
}

// Each row holds one group of pixels per name, split by a space: "w. .r" gives "w." to a and ".r"
// to b. Picture b is therefore ".r" over "r.", and its mirrored copy c is "r." over ".r".
TEST(SpriteParser, FramesSideBySideBecomeSeparatePictures) {
    SpriteParseResult result = ParseText(
        "colour w #ffffff\ncolour r #ff0000\nsize 2 2\n"
        "frames a b\n"
        "w. .r\n"
        ".w r.\n"
        "copy c b flipx\n");
    ASSERT_FALSE(result.error) << result.error->Describe();
    // Two frames and one copy; the lookups below rely on all three being there.
    ASSERT_EQ(result.pictures.size(), 3u);
    const Image& a = Find(result, "a")->image;
    const Image& b = Find(result, "b")->image;
    const Image& c = Find(result, "c")->image;
    EXPECT_EQ(a.At(0, 0), WHITE);
    EXPECT_EQ(a.At(1, 0), CLEAR);
    EXPECT_EQ(a.At(1, 1), WHITE);
    EXPECT_EQ(b.At(1, 0), RED);
    EXPECT_EQ(b.At(0, 1), RED);
    EXPECT_EQ(c.At(0, 0), RED);  // mirrored
    EXPECT_EQ(c.At(1, 1), RED);
    EXPECT_EQ(c.At(1, 0), CLEAR);
}

TEST(SpriteParser, IncludedPaletteIsShared) {
    SpriteParseResult result =
        ParseText("include base.palette\nsize 1 1\nframe x\nk\n", {{"art/base.palette", "# ink\ncolour k #102030\n"}});
    ASSERT_FALSE(result.error) << result.error->Describe();
    // A colour written with six digits gets full alpha, 255.
    EXPECT_EQ(result.pictures[0].image.At(0, 0), (Rgba{0x10, 0x20, 0x30, 255}));

    // An included file can't set a size or hold pictures. The error must name the included file
    // and its own line, not the script that asked for it.
    SpriteParseResult bad = ParseText("include base.palette\n", {{"art/base.palette", "size 1 1\n"}});
    ASSERT_TRUE(bad.error);
    EXPECT_EQ(bad.error->Describe(), "art/base.palette:1:1: an included file holds only 'color' lines, got 'size'");
}

// Steps run in the order written, each on top of the last. Pixel (0, 0) goes white, then red, then
// is erased to clear. Pixel (1, 3) goes white, then red. Pixel (2, 0) lies outside the rect, so
// the clipped fill leaves it clear.
TEST(SpriteParser, DrawingStepsPaintClipAndErase) {
    SpriteParseResult result = ParseText(
        "picture p 4 4\n"
        "  rect 0 0 2 4 #ffffff\n"
        "  fill #ff0000 clip=1\n"  // only onto the white half
        "  rect 0 0 1 1 #000000 erase=1\n"
        "end\n"
        "picture t 6 7\n"
        "  text 0 0 #ffffff \"I\"\n"
        "end\n");
    ASSERT_FALSE(result.error) << result.error->Describe();
    const Image& p = Find(result, "p")->image;
    EXPECT_EQ(p.At(0, 0), CLEAR);
    EXPECT_EQ(p.At(1, 0), RED);
    // At takes x first, then y: the rect is 2 wide and 4 high, so (1, 3) is its bottom right
    // corner.
    EXPECT_EQ(p.At(1, 3), RED);
    EXPECT_EQ(p.At(2, 0), CLEAR);
    EXPECT_EQ(p.At(3, 3), CLEAR);
    // "I" is three pixels wide: a top bar, a stem in the middle.
    const Image& t = Find(result, "t")->image;
    EXPECT_EQ(t.At(0, 0), WHITE);
    EXPECT_EQ(t.At(2, 0), WHITE);
    EXPECT_EQ(t.At(0, 3), CLEAR);
    EXPECT_EQ(t.At(1, 3), WHITE);
    // The first column past the letter, which must stay empty.
    EXPECT_EQ(t.At(3, 0), CLEAR);
}
