#pragma once
// The "Particle preview" window: one particle system of the level played on
// its own (the editing core's ParticlePreview), with "Play", "Pause",
// "Restart", a "Time" scrubber, the live particle count and what the updates
// of the last frame cost the processor.
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/System/Time.hpp>
#include <string>

#include "particles/ParticlePreview.h"

class Scene;

class ParticlePreviewWindow {
public:
    // Starts previewing the particle-system item `itemName`; false when
    // the level has no such item.
    bool open(Scene& scene, const std::string& itemName);
    // Moves the preview on by the frame's time and draws the window while
    // one is open.
    void draw(Scene& scene, float uiScale, sf::Time frame);
    void close();
    bool visible() const { return preview.state() != PreviewState::Closed; }
    // Whether the picture changes by itself (the frame loop keeps drawing).
    bool animating() const { return preview.state() == PreviewState::Playing; }

    ParticlePreview preview;
    sf::RenderTexture target; // the picture as last drawn

private:
    void drawPicture(const Scene& scene, float uiScale);
    float scrubSeconds = 0.f;
};
