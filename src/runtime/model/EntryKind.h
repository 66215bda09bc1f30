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
    KindParticleSystem = 6, // item
    // A marker: an item entry that draws nothing (Object::marker). Stored only
    // in the project file's section after the item lines, never as an item line.
    KindMarker = 7
};

inline bool isItemKind(EntryKind kind) {
    return kind == KindTileMap || kind == KindSprite || kind == KindParticleSystem;
}
// Items and markers: the entries of the item registry.
inline bool isEntryKind(EntryKind kind) { return isItemKind(kind) || kind == KindMarker; }
inline bool isAssetKind(EntryKind kind) {
    return kind == KindTexture || kind == KindFragmentShader || kind == KindVertexShader;
}
inline bool isShaderKind(EntryKind kind) { return kind == KindFragmentShader || kind == KindVertexShader; }
// The same tests for a kind number as a file stores it.
inline bool isItemKindNumber(int number) {
    return number == KindTileMap || number == KindSprite || number == KindParticleSystem;
}
inline bool isAssetKindNumber(int number) {
    return number == KindTexture || number == KindFragmentShader || number == KindVertexShader;
}
