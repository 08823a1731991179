#pragma once
// The slot patterns a stack can be laid out in, and the direction copies of a pattern repeat.

enum class GridPatternType : int {
    Cube = 0,
    Pyramid3D = 1,
    VerticalSingleLine = 2,
    Cross = 3,
    Wedge = 4,
    Cube_2 = 5,
    Doubleline = 6,
    HorizontalSingleLine = 7,
    Single = 8,
    FiveSingleLine = 9,
    SixSingleLine = 10,
    Square = 11,
    MoneyBoxPair = 12,
};

enum class LayeringDirection : int { Forward = 0, Right = 1, Up = 2 };

const char* GridPatternTypeName(GridPatternType t);  // "" for a value outside the list
