#pragma once
// The level file: a hand-written text grid plus a few settings, turned into
// the engine's scene form built from templates in data/prefabs.
//
//   # comment lines start with '#' in the first column before the grid
//   construct = true        blocks drop in at the start and fly out at the end
//   story = false           a story level (no records offered, story music)
//   next = 10_Ending        scene to load after the level ("" = next index)
//   trim = 0.1              the hero's joystick trim
//   par = 12.5              a good player's time in seconds (the level check)
//   at 4,2 Laser.direction = "left"    a value for the object at cell (4, 2);
//   at 4,2 Beam:Sprite.order = 3       also on a child ("Path:Type.field")
//   text 9.5,7.5 = tut.l1.punch        a tutorial text (a localization message)
//                                      centred at world point (9.5, 7.5); it
//                                      fades in when the level becomes playable
//   hint 10,4 2x4 = hint.l3.climb      an instruction shown when the hero
//                                      enters the 2 x 4 area centred at (10, 4)
//   text 3,7 key:punch = tut.l1.punch  with a key picture (move, punch,
//                                      shift, restart, pause) for the device
//                                      in use at (3, 7), the text running to
//                                      its right
//   hint 7,5 1x1 at:2,6 key:punch = hint.l1.down
//                                      an instruction whose text (or key
//                                      picture) stands at (2, 6), not above
//                                      its area
//   story 9.5,9.4 4,5 1x1 = story.l1.a a story text at (9.5, 9.4), shown once
//                                      when the hero enters the 1 x 1 area
//                                      centred at (4, 5); it stays until the end
//   picture 17,8.6 4x2.5 = story_road  a story picture 4 x 2.5 centred at
//                                      (17, 8.6); every story picture of the
//                                      level fades in while the hero walks in
//                                      the column under it
//   grid:
//   ..........              one character per cell, top row first; the
//   ..H....T..              bottom row is y = 0, the left column x = 0
//   ##BBBB####
//
// What each character holds is the legend data/levels/cells.json (and any
// cells-*.json beside it) ('.' and
// ' ' are empty): '#' ground, 'B' block, 'X' breakable block, 'F' floating
// block, 'G' floating breakable block, 'S' special (row-shift) block,
// 'L' ladder, 'H' hero, 'T' goal creature, and the devices.
//
// The camera (data/prefabs/level_camera.json), the level's rules
// (level_rules.json) and the side walls (level_borders.json) are templates
// the level sizes and sets from its header.
//
// Every level also gets the level frame (data/prefabs/level_frame.json): the
// banner, the time displays, and the pause and record panels; with touch
// controls on (engine::App().touchControls) also the touch layer
// (data/prefabs/touch_layer.json).
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Data.h"

class LevelFile {
public:
    // The scene made from a level file's text, null with `error` filled in on
    // a fault. Unchanged texts (the level's and its legends') give the same
    // document again, so a reload need not read it anew.
    static std::shared_ptr<const nlohmann::json> ToScene(const std::string& path, const std::string& text,
                                                         engine::DataError& error);

    // The settings the level check needs, without building the scene.
    struct Header {
        std::string next;          // "" = the next build index
        std::optional<float> par;  // seconds
    };
    static std::optional<Header> ReadHeader(const std::string& path, const std::string& text, engine::DataError& error);

    // One character of the legend: {"X": {"prefab": "block_breakable", "name":
    // "Breakable Block", "single": false, "override": {...}, "covered": {...}}}.
    // A "single" cell (the hero, the goal creature) may appear once and keeps
    // its plain name; "override" has the scene files' form {"Child/Path":
    // {"Type": {field: value}}}; "covered", of the same form, replaces it for a
    // cell whose upper neighbour is the same character (ground under ground).
    struct Cell {
        std::string prefab;
        std::string name;
        bool single = false;
        nlohmann::json override;
        nlohmann::json covered;
    };
    // Adds one legend file's cells (`origin` names it in errors); a character
    // already in `cells` is an error.
    static bool ParseLegend(const std::string& text, const std::string& origin, std::map<char, Cell>& cells,
                            engine::DataError& error);
};
