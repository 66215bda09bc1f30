#pragma once
// Asset: one record for every asset kind of a level. Kind 3 is a texture
// (`texture` holds the image), kinds 4 and 5 are fragment and vertex shaders
// (`source` and the uniform lists describe the GLSL file). Kind 0 is an empty
// entry, left behind by a failed load or a lookup of an unknown name.
#include <SFML/Graphics/Texture.hpp>

#include "model/EntryKind.h"
#include "shaders/UniformType.h"
#include <string>
#include <vector>

struct Asset {
    sf::Texture texture;                   // the loaded image (kind 3)
    std::string source;                    // shader source text as last read (kinds 4, 5)
    std::string path;                      // file the asset was loaded from, as given
    bool selected = false;                 // selected in the Scene assets tree
    std::vector<UniformType> uniformTypes; // UniformType of each discovered uniform
    std::vector<std::string> uniformNames; // parallel to uniformTypes
    unsigned uniformBytes = 0;             // size of one item's value buffer for this shader
    std::vector<unsigned> uniformOffsets;  // start of each uniform's slot, computed with the scan
    EntryKind kind = KindNone;             // KindNone (empty entry), KindTexture or a shader kind
    bool added = false;                    // added explicitly; a second explicit add is refused
    // The file lies outside the level's root folder and outside files are not
    // allowed: it is never opened (no texture, no source) but stays named, so
    // a save writes the level's line back as it was.
    bool outsideRoot = false;
    std::string loadFailure; // why the texture was not loaded when a level was read, empty when it was
};
