// One reader, one renderer: a game drawing a level through orn::Level sees the
// pixels the editor's Main view shows for the same level and camera.
#include <gtest/gtest.h>

#include <orn/Level.hpp>

#include <SFML/Graphics/Image.hpp>
#include <cstdlib>

#include "support/EditorHarnessUI.h"
#include "support/LevelFixture.h"

namespace {

using orntest::EditorHarness;

// Particle systems of both are moved by the same steps from the same seed,
// so their (random) particles are the same.
constexpr unsigned ParticleSeed = 20;
constexpr int ParticleSteps = 40;
const sf::Time ParticleStep = sf::microseconds(16667);

struct Shot {
    float x, y, zoom, time;
};

} // namespace

TEST(RuntimeMatchesMainView, SamePixelsForTheSameLevelAndCamera) {
    EditorHarness h;
    ASSERT_TRUE(h.start());
    h.frames(1);
    const std::string project = orntest::writeFixtureLevel(h.dir.path());
    h.editor->openLevel("Projects/fixture", true);
    Scene& scene = h.editor->scene;
    // The Main view as a picture of the level alone: no grid, nothing selected
    // (no gizmo), particles moved only by the steps below.
    h.editor->grid.enabled = false;
    scene.updateParticles = false;
    h.frames(2);
    ASSERT_EQ(scene.items.size(), 8u);
    ASSERT_EQ(scene.selectedKind, KindNone);

    orn::Level level;
    ASSERT_TRUE(level.loadFromFile(project).clean());

    std::srand(ParticleSeed);
    for (int i = 0; i < ParticleSteps; ++i)
        scene.stepParticleSystems(ParticleStep, true);
    std::srand(ParticleSeed);
    for (int i = 0; i < ParticleSteps; ++i)
        level.update(ParticleStep);

    const Shot cameras[] = {{orntest::FixtureCenterX, orntest::FixtureCenterY, orntest::FixtureZoom, 0.f},
                              {0.f, 0.f, 1.f, 0.7f},
                              {-80.f, -40.f, 0.3f, 2.f},
                              {30.f, 0.f, 2.5f, 5.f}};
    for (const Shot& c : cameras) {
        h.editor->camera.centreOn({c.x, c.y});
        h.editor->camera.zoom = c.zoom;
        h.editor->camera.view.setSize(h.editor->camera.imageRect.width * c.zoom,
                                      h.editor->camera.imageRect.height * c.zoom);
        scene.fixedShaderTime = c.time;
        h.frames(1);
        const sf::Image shown = h.editor->renderTexture.getTexture().copyToImage();

        level.setShaderTime(c.time);
        const sf::Image drawn = level.render(shown.getSize(), {{c.x, c.y}, c.zoom});
        ASSERT_EQ(drawn.getSize(), shown.getSize());
        std::size_t differing = 0, background = 0;
        for (unsigned x = 0; x < shown.getSize().x; ++x)
            for (unsigned y = 0; y < shown.getSize().y; ++y) {
                differing += shown.getPixel(x, y) != drawn.getPixel(x, y);
                background += shown.getPixel(x, y) == orn::EditorBackground;
            }
        EXPECT_EQ(differing, 0u) << "camera " << c.x << "," << c.y << " zoom " << c.zoom;
        EXPECT_LT(background, std::size_t(shown.getSize().x) * shown.getSize().y) << "the level is in view";
    }
}
