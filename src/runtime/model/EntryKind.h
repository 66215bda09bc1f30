#pragma once
// One integer code shared by items, assets and the selection; it is also the
// kind number stored in project files, so the values never change.
enum EntryKind : int {
    KindNone = 0,           // nothing selected / empty asset entry
    KindTileMap = 1,        // item
    KindSprite = 2,         // item
    KindTexture = 3,        // asset
    KindFragmentShader = 4, // asset
    KindVertexShader = 5,   // asset
    KindParticleSystem = 6  // item
};

inline bool isItemKind(int kind) { return kind == KindTileMap || kind == KindSprite || kind == KindParticleSystem; }
inline bool isAssetKind(int kind) { return kind == KindTexture || kind == KindFragmentShader || kind == KindVertexShader; }
inline bool isShaderKind(int kind) { return kind == KindFragmentShader || kind == KindVertexShader; }
