#pragma once

// The uniform types the editor can edit and send. Anything above Ivec4 is Unsupported.
enum class UniformType : int {
    Bool = 0,  // 1 byte, 0 = false
    Float = 1, // IEEE-754 single
    Int = 2,   // signed 32-bit
    Vec2 = 3,
    Vec3 = 4,
    Vec4 = 5,
    Ivec2 = 6,
    Ivec3 = 7,
    Ivec4 = 8,
    Unsupported = 9 // any other type word; takes no bytes and is never sent
};
