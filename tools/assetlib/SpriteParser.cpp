// Sprite scripts: data/sprites/*.sprite. One script makes one or more
// pictures, each written as NAME.png (RGBA). A line is a keyword and its
// words, separated by blanks; a line whose first word starts with '#' is a
// comment. Errors stop the file and name file:line:col.
//
// Palette (before the pixels that use it):
//   colour K #RRGGBB[AA]        K is one character, not '.' or '#'; '.' is
//                               always transparent ("color" works too)
//   include NAME.palette        colour lines from a file in the same folder
//
// Hand-drawn frames:
//   size W H                    the frame size for the frame lines below
//   frame NAME                  then H rows of W palette keys
//   frames A B C ...            then H rows holding the frames side by side;
//                               blanks inside rows are ignored, so frames
//                               may be set apart by a space
//   copy NAME SOURCE [flipx] [flipy] [dx=N] [dy=N]
//                               a mirrored and/or moved copy of an earlier
//                               picture of this file
//
// Procedural pictures:
//   picture NAME W H            then drawing steps, one per line, up to
//   end                         `end`. Steps paint over what is there.
// Colours in steps are palette keys or #RRGGBB[AA]; coordinates are pixels,
// (0, 0) the top-left corner, fractions allowed where a centre or radius is
// asked for. Every step takes clip=1 (paint only onto pixels already drawn,
// keeping their alpha) and erase=1 (cut the shape out instead).
//   fill C                      the whole canvas
//   rect X Y W H C              box X Y W H C (a one-pixel frame)
//   roundrect X Y W H RADIUS C
//   disc CX CY R C              ring CX CY OUTER INNER C
//   line X0 Y0 X1 Y1 C [width=N]
//   poly C X,Y X,Y X,Y ...      a filled polygon
//   vgradient Y0 Y1 C C ... [bands=N]
//                               rows Y0..Y1 from the first colour to the
//                               last; bands=N steps it into N shades with an
//                               ordered dither
//   radial CX CY R INNER OUTER [ease=linear|in|out|smooth] [bands=N]
//                               the whole canvas, INNER at the centre to
//                               OUTER at R and beyond
//   hills Y AMPLITUDE WAVELENGTH C [seed=N] [kind=round|peaks] [from=bottom|top]
//                               a silhouette around Y filled to the bottom
//                               (or hanging from the top: cave ceilings)
//   trees COUNT MIN_H MAX_H C [seed=N] [kind=pine|round]
//                               trees standing on the last hills line
//   stars COUNT Y0 Y1 C [seed=N]
//   noise AMOUNT [seed=N] [cell=N]
//                               brightness jitter of drawn pixels, +-AMOUNT
//   swirl CX CY R ARMS TWIST PHASE C
//                               spiral arms (portals); PHASE in turns
//   outline C [diagonal=1]      C around everything drawn so far
//   shadow DX DY C              a C copy of the shape, moved, behind it
//   text X Y C "STRING" [scale=N] [spacing=N] [align=left|centre|right]
//                  [light=C] [shade=C]
//                               the built-in 5x7 capitals, digits and
//                               . , ! ? : ' - + / ( ) < > ^ = _; light and
//                               shade bevel every font pixel (scale >= 2)
//   stamp NAME X Y [flip=x|y|xy]
//                               an earlier picture of this file
//   pixels X Y W H [scale=N]    then H rows of W palette keys, drawn at X, Y
//
// Pictures whose names start with '_' are parts for `stamp` and `copy`;
// spritegen does not write them. Names use letters, digits, '_' and '-'.
//
// Example:
//   include palette.palette
//   size 4 4
//   frame particle
//   wwww
//   wwww
//   wwww
//   wwww
//   picture glow 64 64
//     radial 32 32 32 #ffffffff #ffffff00 ease=smooth
//   end

#include "SpriteParser.h"

#include "Painter.h"
#include "PixelFont.h"
#include "ScriptReader.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace blockfall::tools {

namespace {

using Palette = std::array<std::optional<Rgba>, 128>;

constexpr int MAX_SIZE = 2048;
constexpr int MAX_INCLUDE_DEPTH = 4;

std::optional<std::string> ReadFromDisk(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool IsPaletteChar(char c) { return c > ' ' && c < 127 && c != '.' && c != '#'; }

// Picture names become file names: keep them to a safe, portable alphabet.
bool IsValidName(const std::string& name) {
    return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

std::optional<Rgba> ParseHexColour(const std::string& text) {
    if (text.size() != 7 && text.size() != 9) {
        return std::nullopt;
    }
    if (text[0] != '#') {
        return std::nullopt;
    }
    uint8_t bytes[4] = {0, 0, 0, 255};
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        int value = 0;
        for (size_t k = 1; k <= 2; ++k) {
            char c = text[i + k];
            int digit = (c >= '0' && c <= '9')   ? c - '0'
                        : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                        : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                 : -1;
            if (digit < 0) {
                return std::nullopt;
            }
            value = value * 16 + digit;
        }
        bytes[i / 2] = static_cast<uint8_t>(value);
    }
    return Rgba{bytes[0], bytes[1], bytes[2], bytes[3]};
}

// The positional words and name=value options of one drawing step.
class StepArgs {
public:
    StepArgs(const ScriptReader& reader_, const Palette& palette_, std::set<std::string> allowed)
        : StepArgs(reader_, palette_, std::move(allowed),
                   std::vector<Token>(reader_.Tokens().begin() + 1, reader_.Tokens().end())) {}

    // words: the step's words after its keyword (the `text` step takes its
    // quoted string out first).
    StepArgs(const ScriptReader& reader_, const Palette& palette_, std::set<std::string> allowed, const std::vector<Token>& words)
        : reader(reader_), palette(palette_) {
        allowed.insert("clip");
        allowed.insert("erase");
        const std::string& keyword = reader.Tokens()[0].text;
        for (const Token& word : words) {
            size_t eq = word.text.find('=');
            if (eq == std::string::npos) {
                positional.push_back(word);
                continue;
            }
            std::string key = word.text.substr(0, eq);
            if (!allowed.contains(key)) {
                reader.Fail(word, "unknown option '" + key + "' for '" + keyword + "'");
            }
            Token value{word.text.substr(eq + 1), word.column + static_cast<int>(eq) + 1};
            if (value.text.empty()) {
                reader.Fail(word, "option '" + key + "' needs a value after '='");
            }
            options[key] = value;
        }
    }

    bool Clip() const { return OptionInteger("clip", 0) != 0; }
    bool Erase() const { return OptionInteger("erase", 0) != 0; }

    void Expect(size_t count, const std::string& usage) const {
        if (positional.size() < count) {
            reader.Fail(reader.EndColumn(), "'" + reader.Tokens()[0].text + "' needs " + usage);
        }
        if (positional.size() > count) {
            reader.Fail(positional[count], "unexpected '" + positional[count].text + "'");
        }
    }
    void ExpectAtLeast(size_t count, const std::string& usage) const {
        if (positional.size() < count) {
            reader.Fail(reader.EndColumn(), "'" + reader.Tokens()[0].text + "' needs " + usage);
        }
    }
    size_t Count() const { return positional.size(); }
    const Token& At(size_t i) const { return positional[i]; }
    double Number(size_t i) const { return reader.Number(positional[i]); }
    int Integer(size_t i) const { return reader.Integer(positional[i]); }
    Rgba Colour(size_t i) const { return ColourOf(positional[i]); }

    Rgba ColourOf(const Token& token) const {
        if (token.text.size() == 1 && IsPaletteChar(token.text[0])) {
            const auto& entry = palette[static_cast<unsigned char>(token.text[0])];
            if (!entry) {
                reader.Fail(token, "colour '" + token.text + "' is not in the palette");
            }
            return *entry;
        }
        auto colour = ParseHexColour(token.text);
        if (!colour) {
            reader.Fail(token, "expected a colour (#RRGGBB, #RRGGBBAA or a palette key), got '" + token.text + "'");
        }
        return *colour;
    }

    Rgba OptionColour(const std::string& key, Rgba fallback) const {
        auto it = options.find(key);
        return it == options.end() ? fallback : ColourOf(it->second);
    }
    double OptionNumber(const std::string& key, double fallback) const {
        auto it = options.find(key);
        return it == options.end() ? fallback : reader.Number(it->second);
    }
    int OptionInteger(const std::string& key, int fallback) const {
        auto it = options.find(key);
        return it == options.end() ? fallback : reader.Integer(it->second);
    }
    std::string OptionWord(const std::string& key, const std::string& fallback, const std::vector<std::string>& choices) const {
        auto it = options.find(key);
        if (it == options.end()) {
            return fallback;
        }
        if (std::find(choices.begin(), choices.end(), it->second.text) == choices.end()) {
            std::string list;
            for (const auto& choice : choices) {
                list += (list.empty() ? "" : ", ") + choice;
            }
            reader.Fail(it->second, "'" + key + "' must be one of " + list);
        }
        return it->second.text;
    }

private:
    const ScriptReader& reader;
    const Palette& palette;
    std::vector<Token> positional;
    std::map<std::string, Token> options;
};

class Parser {
public:
    Parser(const std::string& fileName, std::string_view text, const SpriteParser::FileLoader& loader_, int depth_,
           Palette& palette_)
        : reader(fileName, text), loader(loader_), depth(depth_), palette(palette_) {}

    // Palette-only mode for included files.
    void ParsePaletteFile() {
        while (reader.NextLine()) {
            const Token& keyword = reader.Tokens()[0];
            if (keyword.text == "color" || keyword.text == "colour") {
                ParseColour();
            } else if (keyword.text == "include") {
                ParseInclude();
            } else {
                reader.Fail(keyword, "an included file holds only 'color' lines, got '" + keyword.text + "'");
            }
        }
    }

    void ParseFile(std::vector<Picture>& out) {
        pictures = &out;
        while (reader.NextLine()) {
            const Token& keyword = reader.Tokens()[0];
            if (keyword.text == "color" || keyword.text == "colour") {
                ParseColour();
            } else if (keyword.text == "include") {
                ParseInclude();
            } else if (keyword.text == "size") {
                ParseSize();
            } else if (keyword.text == "frame") {
                ParseFrames(true);
            } else if (keyword.text == "frames") {
                ParseFrames(false);
            } else if (keyword.text == "copy") {
                ParseCopy();
            } else if (keyword.text == "picture") {
                ParsePicture();
            } else {
                reader.Fail(keyword, "unknown keyword '" + keyword.text + "'");
            }
        }
    }

private:
    void ParseColour() {
        const Token& key = reader.Word(1, "palette key");
        const Token& value = reader.Word(2, "colour");
        reader.ExpectNoMoreThan(3);
        if (key.text.size() != 1 || !IsPaletteChar(key.text[0])) {
            reader.Fail(key, "palette key must be one character other than '.' and '#', got '" + key.text + "'");
        }
        auto colour = ParseHexColour(value.text);
        if (!colour) {
            reader.Fail(value, "expected #RRGGBB or #RRGGBBAA, got '" + value.text + "'");
        }
        palette[static_cast<unsigned char>(key.text[0])] = *colour;
    }

    void ParseInclude() {
        const Token& path = reader.Word(1, "file name");
        reader.ExpectNoMoreThan(2);
        // Only a sibling file: scripts never reach outside their folder.
        if (path.text.find('/') != std::string::npos || path.text.find('\\') != std::string::npos || path.text == "." ||
            path.text == "..") {
            reader.Fail(path, "include names a file in the same folder, without '/'");
        }
        if (depth >= MAX_INCLUDE_DEPTH) {
            reader.Fail(path, "includes nested too deeply");
        }
        std::string dir;
        size_t slash = reader.FileName().find_last_of('/');
        if (slash != std::string::npos) {
            dir = reader.FileName().substr(0, slash + 1);
        }
        std::string full = dir + path.text;
        auto text = loader(full);
        if (!text) {
            reader.Fail(path, "cannot read '" + full + "'");
        }
        Parser nested(full, *text, loader, depth + 1, palette);
        nested.ParsePaletteFile();
    }

    void ParseSize() {
        const Token& w = reader.Word(1, "width");
        const Token& h = reader.Word(2, "height");
        reader.ExpectNoMoreThan(3);
        frameWidth = CheckedSize(w);
        frameHeight = CheckedSize(h);
    }

    int CheckedSize(const Token& token) {
        int value = reader.Integer(token);
        if (value < 1 || value > MAX_SIZE) {
            reader.Fail(token, "size must be 1.." + std::to_string(MAX_SIZE));
        }
        return value;
    }

    std::string CheckedName(const Token& token) {
        if (!IsValidName(token.text)) {
            reader.Fail(token, "picture name may use only letters, digits, '_' and '-', got '" + token.text + "'");
        }
        if (names.contains(token.text)) {
            reader.Fail(token, "picture '" + token.text + "' is already defined in this file");
        }
        names.insert(token.text);
        return token.text;
    }

    // `frame NAME` (one frame) or `frames A B C` (frames side by side).
    void ParseFrames(bool single) {
        if (frameWidth == 0) {
            reader.Fail(reader.Tokens()[0], "'" + reader.Tokens()[0].text + "' needs a 'size W H' line before it");
        }
        std::vector<std::string> frameNames;
        if (single) {
            frameNames.push_back(CheckedName(reader.Word(1, "picture name")));
            reader.ExpectNoMoreThan(2);
        } else {
            reader.Word(1, "picture names");
            for (size_t i = 1; i < reader.Tokens().size(); ++i) {
                frameNames.push_back(CheckedName(reader.Tokens()[i]));
            }
        }
        int count = static_cast<int>(frameNames.size());
        int startLine = reader.LineNumber();
        int startColumn = reader.Tokens()[0].column;
        std::vector<Image> frames(static_cast<size_t>(count), Image(frameWidth, frameHeight));
        ReadRows(frameWidth * count, frameHeight, startLine, startColumn,
                 [&](int x, int y, Rgba colour) { frames[static_cast<size_t>(x / frameWidth)].Set(x % frameWidth, y, colour); });
        for (int i = 0; i < count; ++i) {
            pictures->push_back(Picture{frameNames[static_cast<size_t>(i)], frames[static_cast<size_t>(i)], startLine});
        }
    }

    // Reads `height` rows of `width` pixel keys; spaces are ignored so frames
    // laid side by side may be set apart.
    template <typename Plot>
    void ReadRows(int width, int height, int startLine, int startColumn, Plot plot) {
        for (int y = 0; y < height; ++y) {
            if (!reader.NextLine()) {
                throw ScriptError(
                    reader.FileName(), startLine, startColumn,
                    "needs " + std::to_string(height) + " rows of pixels, the file ends after " + std::to_string(y));
            }
            const std::string& row = reader.Raw();
            int x = 0;
            for (size_t i = 0; i < row.size(); ++i) {
                char c = row[i];
                if (c == ' ' || c == '\t') {
                    continue;
                }
                int column = static_cast<int>(i) + 1;
                if (x >= width) {
                    reader.Fail(column, "row is wider than " + std::to_string(width) + " pixels");
                }
                if (c != '.') {
                    if (!IsPaletteChar(c) || !palette[static_cast<unsigned char>(c)]) {
                        reader.Fail(column, std::string("colour '") + c + "' is not in the palette");
                    }
                    plot(x, y, *palette[static_cast<unsigned char>(c)]);
                }
                ++x;
            }
            if (x < width) {
                reader.Fail(static_cast<int>(row.find_last_not_of(" \t")) + 2,
                            "row has " + std::to_string(x) + " pixels, expected " + std::to_string(width));
            }
        }
    }

    // `copy NAME SOURCE [flipx] [flipy] [dx=N] [dy=N]`: a variant of an
    // earlier picture of this file, mirrored and/or moved.
    void ParseCopy() {
        std::string name = CheckedName(reader.Word(1, "picture name"));
        const Picture* source = Earlier(reader.Word(2, "source picture"));
        bool flipX = false;
        bool flipY = false;
        int dx = 0;
        int dy = 0;
        const auto& tokens = reader.Tokens();
        for (size_t i = 3; i < tokens.size(); ++i) {
            const std::string& word = tokens[i].text;
            if (word == "flipx") {
                flipX = true;
            } else if (word == "flipy") {
                flipY = true;
            } else if (word.rfind("dx=", 0) == 0) {
                dx = reader.Integer(Token{word.substr(3), tokens[i].column + 3});
            } else if (word.rfind("dy=", 0) == 0) {
                dy = reader.Integer(Token{word.substr(3), tokens[i].column + 3});
            } else {
                reader.Fail(tokens[i], "unknown copy option '" + word + "' (flipx, flipy, dx=N, dy=N)");
            }
        }
        const Image& from = source->image;
        Image image(from.Width(), from.Height());
        for (int y = 0; y < from.Height(); ++y) {
            for (int x = 0; x < from.Width(); ++x) {
                int sx = flipX ? from.Width() - 1 - x : x;
                int sy = flipY ? from.Height() - 1 - y : y;
                image.Set(x + dx, y + dy, from.At(sx, sy));
            }
        }
        pictures->push_back(Picture{name, image, reader.LineNumber()});
    }

    void ParsePicture() {
        std::string name = CheckedName(reader.Word(1, "picture name"));
        int width = CheckedSize(reader.Word(2, "width"));
        int height = CheckedSize(reader.Word(3, "height"));
        reader.ExpectNoMoreThan(4);
        int startLine = reader.LineNumber();
        int startColumn = reader.Tokens()[0].column;
        Image image(width, height);
        Painter painter(image);
        while (true) {
            if (!reader.NextLine()) {
                throw ScriptError(reader.FileName(), startLine, startColumn, "picture '" + name + "' has no 'end' line");
            }
            if (reader.Tokens()[0].text == "end") {
                reader.ExpectNoMoreThan(1);
                break;
            }
            ParseStep(painter);
        }
        pictures->push_back(Picture{name, image, startLine});
    }

    const Picture* Earlier(const Token& nameToken) const {
        for (const Picture& picture : *pictures) {
            if (picture.name == nameToken.text) {
                return &picture;
            }
        }
        reader.Fail(nameToken, "no picture '" + nameToken.text + "' earlier in this file");
    }

    // "X,Y" with the column of each half kept for errors.
    std::pair<double, double> Point(const Token& token) const {
        size_t comma = token.text.find(',');
        if (comma == std::string::npos) {
            reader.Fail(token, "expected a point X,Y, got '" + token.text + "'");
        }
        double x = reader.Number(Token{token.text.substr(0, comma), token.column});
        double y = reader.Number(Token{token.text.substr(comma + 1), token.column + static_cast<int>(comma) + 1});
        return {x, y};
    }

    // `text X Y COLOUR "STRING" [options]`: the string is the raw text
    // between the first pair of double quotes, spaces included.
    void ParseText(Painter& painter) {
        const auto& tokens = reader.Tokens();
        const std::string& raw = reader.Raw();
        size_t open = std::string::npos;
        size_t firstQuoted = tokens.size();
        for (size_t i = 1; i < tokens.size(); ++i) {
            if (!tokens[i].text.empty() && tokens[i].text[0] == '"') {
                open = static_cast<size_t>(tokens[i].column - 1);
                firstQuoted = i;
                break;
            }
        }
        if (open == std::string::npos) {
            reader.Fail(reader.EndColumn(), "'text' needs X Y COLOUR \"STRING\"");
        }
        size_t close = raw.find('"', open + 1);
        if (close == std::string::npos) {
            reader.Fail(static_cast<int>(open) + 1, "string has no closing '\"'");
        }
        std::string text = raw.substr(open + 1, close - open - 1);
        for (size_t i = 0; i < text.size(); ++i) {
            if (!PixelFont::Find(text[i])) {
                reader.Fail(static_cast<int>(open + 2 + i), std::string("the pixel font has no glyph for '") + text[i] + "'");
            }
        }
        std::vector<Token> words(tokens.begin() + 1, tokens.begin() + static_cast<long>(firstQuoted));
        for (const Token& token : tokens) {
            if (token.column - 1 > static_cast<int>(close)) {
                words.push_back(token);
            }
        }
        StepArgs args(reader, palette, {"scale", "spacing", "align", "light", "shade"}, words);
        painter.SetClip(args.Clip());
        painter.SetErase(args.Erase());
        if (args.Count() != 3) {
            reader.Fail(args.Count() > 3 ? args.At(3).column : static_cast<int>(open) + 1,
                        "'text' needs X Y COLOUR before the string");
        }
        Painter::TextStyle style;
        style.scale = args.OptionInteger("scale", 1);
        if (style.scale < 1 || style.scale > 16) {
            reader.Fail(tokens[0], "scale must be 1..16");
        }
        style.spacing = args.OptionInteger("spacing", 1);
        std::string align = args.OptionWord("align", "left", {"left", "centre", "center", "right"});
        style.align = align == "left" ? Painter::Align::Left : align == "right" ? Painter::Align::Right : Painter::Align::Centre;
        style.light = args.OptionColour("light", Rgba{});
        style.shade = args.OptionColour("shade", Rgba{});
        painter.Text(args.Integer(0), args.Integer(1), text, args.Colour(2), style);
    }

    void ParseStep(Painter& painter) {
        painter.SetClip(false);
        painter.SetErase(false);
        const Token& keyword = reader.Tokens()[0];
        const std::string& op = keyword.text;
        if (op == "text") {
            ParseText(painter);
        } else if (op == "box") {
            StepArgs args(reader, palette, {});
            painter.SetClip(args.Clip());
            painter.SetErase(args.Erase());
            args.Expect(5, "X Y W H COLOUR");
            painter.Box(args.Integer(0), args.Integer(1), args.Integer(2), args.Integer(3), args.Colour(4));
        } else if (op == "ring") {
            StepArgs args(reader, palette, {});
            painter.SetClip(args.Clip());
            painter.SetErase(args.Erase());
            args.Expect(5, "CX CY OUTER INNER COLOUR");
            painter.Ring(args.Number(0), args.Number(1), args.Number(2), args.Number(3), args.Colour(4));
        } else if (op == "line") {
            StepArgs args(reader, palette, {"width"});
            painter.SetClip(args.Clip());
            painter.SetErase(args.Erase());
            args.Expect(5, "X0 Y0 X1 Y1 COLOUR");
            int width = args.OptionInteger("width", 1);
            if (width < 1 || width > 64) {
                reader.Fail(keyword, "width must be 1..64");
            }
            painter.Line(args.Integer(0), args.Integer(1), args.Integer(2), args.Integer(3), width, args.Colour(4));
        } else if (op == "poly") {
            StepArgs args(reader, palette, {});
            painter.SetClip(args.Clip());
            painter.SetErase(args.Erase());
            args.ExpectAtLeast(4, "COLOUR and three or more X,Y points");
            std::vector<std::pair<double, double>> points;
            for (size_t i = 1; i < args.Count(); ++i) {
                points.push_back(Point(args.At(i)));
            }
            painter.Polygon(points, args.Colour(0));
        } else if (op == "stamp") {
            StepArgs args(reader, palette, {"flip"});
            painter.SetClip(args.Clip());
            painter.SetErase(args.Erase());
            args.Expect(3, "NAME X Y");
            const Picture* source = Earlier(args.At(0));
            std::string flip = args.OptionWord("flip", "none", {"none", "x", "y", "xy"});
            painter.Stamp(source->image, args.Integer(1), args.Integer(2), flip.find('x') != std::string::npos,
                          flip.find('y') != std::string::npos);
        } else if (op == "fill") {
            StepArgs args(reader, palette, {});
            painter.SetClip(args.Clip());
            painter.SetErase(args.Erase());
            args.Expect(1, "a colour");
            painter.Fill(args.Colour(0));
        } else if (op == "rect") {
            StepArgs args(reader, palette, {});
            painter.SetClip(args.Clip());
            painter.SetErase(args.Erase());
            args.Expect(5, "X Y W H COLOUR");
            painter.Rect(args.Integer(0), args.Integer(1), args.Integer(2), args.Integer(3), args.Colour(4));
        } else if (op == "roundrect") {
            StepArgs args(reader, palette, {});
            painter.SetClip(args.Clip());
            painter.SetErase(args.Erase());
            args.Expect(6, "X Y W H RADIUS COLOUR");
            painter.RoundRect(args.Number(0), args.Number(1), args.Number(2), args.Number(3), args.Number(4), args.Colour(5));
        } else if (op == "disc") {
            StepArgs args(reader, palette, {});
            painter.SetClip(args.Clip());
            painter.SetErase(args.Erase());
            args.Expect(4, "CX CY RADIUS COLOUR");
            painter.Disc(args.Number(0), args.Number(1), args.Number(2), args.Colour(3));
        } else if (op == "vgradient") {
            StepArgs args(reader, palette, {"bands"});
            painter.SetClip(args.Clip());
            painter.SetErase(args.Erase());
            args.ExpectAtLeast(4, "Y0 Y1 and two or more colours");
            std::vector<Rgba> stops;
            for (size_t i = 2; i < args.Count(); ++i) {
                stops.push_back(args.Colour(i));
            }
            painter.VerticalGradient(args.Number(0), args.Number(1), stops, args.OptionInteger("bands", 0));
        } else if (op == "radial") {
            StepArgs args(reader, palette, {"ease", "bands"});
            painter.SetClip(args.Clip());
            painter.SetErase(args.Erase());
            args.Expect(5, "CX CY RADIUS INNER OUTER");
            std::string ease = args.OptionWord("ease", "linear", {"linear", "in", "out", "smooth"});
            Painter::Ease e = ease == "in"       ? Painter::Ease::In
                              : ease == "out"    ? Painter::Ease::Out
                              : ease == "smooth" ? Painter::Ease::Smooth
                                                 : Painter::Ease::Linear;
            painter.Radial(args.Number(0), args.Number(1), args.Number(2), args.Colour(3), args.Colour(4), e,
                           args.OptionInteger("bands", 0));
        } else if (op == "hills") {
            StepArgs args(reader, palette, {"seed", "kind", "from"});
            painter.SetClip(args.Clip());
            painter.SetErase(args.Erase());
            args.Expect(4, "Y AMPLITUDE WAVELENGTH COLOUR");
            std::string kind = args.OptionWord("kind", "round", {"round", "peaks"});
            std::string from = args.OptionWord("from", "bottom", {"bottom", "top"});
            painter.Hills(args.Number(0), args.Number(1), args.Number(2), args.Colour(3),
                          static_cast<uint64_t>(args.OptionInteger("seed", 1)),
                          kind == "peaks" ? Painter::HillKind::Peaks : Painter::HillKind::Round, from == "top");
        } else if (op == "trees") {
            StepArgs args(reader, palette, {"seed", "kind"});
            painter.SetClip(args.Clip());
            painter.SetErase(args.Erase());
            args.Expect(4, "COUNT MIN_HEIGHT MAX_HEIGHT COLOUR");
            std::string kind = args.OptionWord("kind", "pine", {"pine", "round"});
            if (!painter.Trees(args.Integer(0), args.Number(1), args.Number(2), args.Colour(3),
                               static_cast<uint64_t>(args.OptionInteger("seed", 1)),
                               kind == "round" ? Painter::TreeKind::Round : Painter::TreeKind::Pine)) {
                reader.Fail(keyword, "'trees' stands on a 'hills' line; put one before it");
            }
        } else if (op == "stars") {
            StepArgs args(reader, palette, {"seed"});
            painter.SetClip(args.Clip());
            painter.SetErase(args.Erase());
            args.Expect(4, "COUNT Y0 Y1 COLOUR");
            painter.Stars(args.Integer(0), args.Number(1), args.Number(2), args.Colour(3),
                          static_cast<uint64_t>(args.OptionInteger("seed", 1)));
        } else if (op == "noise") {
            StepArgs args(reader, palette, {"seed", "cell"});
            painter.SetClip(args.Clip());
            painter.SetErase(args.Erase());
            args.Expect(1, "AMOUNT");
            painter.Noise(args.Number(0), static_cast<uint64_t>(args.OptionInteger("seed", 1)), args.OptionInteger("cell", 1));
        } else if (op == "swirl") {
            StepArgs args(reader, palette, {});
            painter.SetClip(args.Clip());
            painter.SetErase(args.Erase());
            args.Expect(7, "CX CY RADIUS ARMS TWIST PHASE COLOUR");
            painter.Swirl(args.Number(0), args.Number(1), args.Number(2), args.Integer(3), args.Number(4), args.Number(5),
                          args.Colour(6));
        } else if (op == "outline") {
            StepArgs args(reader, palette, {"diagonal"});
            painter.SetClip(args.Clip());
            painter.SetErase(args.Erase());
            args.Expect(1, "a colour");
            painter.Outline(args.Colour(0), args.OptionInteger("diagonal", 0) != 0);
        } else if (op == "shadow") {
            StepArgs args(reader, palette, {});
            painter.SetClip(args.Clip());
            painter.SetErase(args.Erase());
            args.Expect(3, "DX DY COLOUR");
            painter.Shadow(args.Integer(0), args.Integer(1), args.Colour(2));
        } else if (op == "pixels") {
            StepArgs args(reader, palette, {"scale"});
            painter.SetClip(args.Clip());
            painter.SetErase(args.Erase());
            args.Expect(4, "X Y W H");
            int x0 = args.Integer(0);
            int y0 = args.Integer(1);
            int w = CheckedSize(args.At(2));
            int h = CheckedSize(args.At(3));
            int scale = args.OptionInteger("scale", 1);
            if (scale < 1 || scale > 16) {
                reader.Fail(keyword, "scale must be 1..16");
            }
            ReadRows(w, h, reader.LineNumber(), keyword.column,
                     [&](int x, int y, Rgba colour) { painter.Rect(x0 + x * scale, y0 + y * scale, scale, scale, colour); });
        } else {
            reader.Fail(keyword, "unknown drawing step '" + op + "'");
        }
    }

    ScriptReader reader;
    const SpriteParser::FileLoader& loader;
    int depth;
    Palette& palette;
    std::vector<Picture>* pictures = nullptr;
    std::set<std::string> names;
    int frameWidth = 0;
    int frameHeight = 0;
};

}  // namespace

SpriteParseResult SpriteParser::Parse(const std::string& fileName, std::string_view text, FileLoader loader) {
    if (!loader) {
        loader = ReadFromDisk;
    }
    SpriteParseResult result;
    Palette palette{};
    Parser parser(fileName, text, loader, 0, palette);
    try {
        parser.ParseFile(result.pictures);
    } catch (const ScriptError& error) {
        result.error = error;
    }
    return result;
}

}  // namespace blockfall::tools
