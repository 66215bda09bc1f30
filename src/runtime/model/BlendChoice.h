#pragma once
// The blend modes an item can have, numbered as the project file stores them
// and as BlendModeNames names them ("Blend none", "Blend add", "Blend alpha",
// "Blend multiply").
enum BlendChoice : int { BlendNone = 0, BlendAdd = 1, BlendAlpha = 2, BlendMultiply = 3 };
