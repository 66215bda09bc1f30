#pragma once
// The blend modes an item can have, numbered as the project file stores them
// and as BlendModeNames names them ("Blend none", "Blend add", "Blend alpha",
// "Blend multiply").
enum BlendChoice : int { BlendNone = 0, BlendAdd = 1, BlendAlpha = 2, BlendMultiply = 3 };

// Whether `choice` is one of the four (a number read from a file may be none
// of them: blendModeAt draws it as alpha).
inline bool isBlendChoice(BlendChoice choice) { return choice >= BlendNone && choice <= BlendMultiply; }
