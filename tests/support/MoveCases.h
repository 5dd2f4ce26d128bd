#pragma once
// The four moves of an item in a list of five, as one table for the working set and for the
// window's reorder buttons: each move, and each move that cannot go further.

namespace lyalbum::test {

enum class MoveButton { Top, Up, Down, Bottom }; // the reorder buttons CmdUpDown(0…3)

struct MoveCase {
    const char* what;
    int item; // 1-based
    MoveButton move;
    const char* order; // the items by number afterwards, from "12345"
    int newPlace;      // 1-based
};

inline constexpr MoveCase kMoveCases[] = {
    {"4 to the top", 4, MoveButton::Top, "41235", 1}, {"4 up", 4, MoveButton::Up, "12435", 3},
    {"2 down", 2, MoveButton::Down, "13245", 3},      {"2 to the bottom", 2, MoveButton::Bottom, "13452", 5},
    {"1 up", 1, MoveButton::Up, "12345", 1},          {"1 to the top", 1, MoveButton::Top, "12345", 1},
    {"5 down", 5, MoveButton::Down, "12345", 5},      {"5 to the bottom", 5, MoveButton::Bottom, "12345", 5},
};

} // namespace lyalbum::test
