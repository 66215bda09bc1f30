// One reader, one renderer: a game drawing a level through orn::Level sees the
// pixels the editor's Main view shows for the same level and camera.
#include <gtest/gtest.h>

#include <orn/Level.hpp>

#include <SFML/Graphics/Image.hpp>
#include <cstdlib>

#include "particles/ParticleDesign.h"
#include "particles/ParticleSystem.h"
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

// The fixture as written, the fixture whose particle system was given a
// design (a gradient with alpha, a size curve, a ring emitter and a repeating
// burst) in the editor, saved and opened again, and the same design with
// random ranges in world space, its item moved halfway through the steps (the
// particles born before stay behind): each drawn by the runtime from its file
// exactly as the Main view shows it.
TEST(RuntimeMatchesMainView, SamePixelsForTheSameLevelAndCamera) {
    EditorHarness h;
    ASSERT_TRUE(h.start());
    h.frames(1);
    const std::string fixture = orntest::writeFixtureLevel(h.dir.path());
    ParticleDesign design;
    design.gradient = {
        {0.f, sf::Color(80, 255, 120, 255)}, {0.5f, sf::Color(40, 120, 255, 200)}, {1.f, sf::Color(255, 255, 255, 0)}};
    design.sizeCurve = {{0.f, 0.5f}, {0.4f, 2.5f}, {1.f, 1.f}};
    design.shape = EmitterShape::Ring;
    design.size = {30.f, 0.f};
    design.inner = 22.f;
    design.bursts = {{0.1f, 25, 0.3f}};

    ParticleDesign ranged = design;
    ranged.ranges = {0.4f, 0.6f, 0.5f, 90.f, 0.5f};
    ranged.gravity = {0.f, 30.f};
    ranged.space = ParticleSpace::World;
    const sf::Vector2f movedBy(-60.f, 25.f);

    const struct {
        const char* level;
        const ParticleDesign* design;
    } cases[] = {{"fixture", nullptr}, {"designed", &design}, {"ranged", &ranged}};
    sf::Image firstShot[3];
    int caseIndex = -1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        ++caseIndex;
        const bool designed = c.design != nullptr;
        Scene& scene = h.editor->scene;
        h.editor->closeLevel();
        h.editor->openLevel("Projects/fixture", true);
        if (designed) {
            ASSERT_NE(scene.items.find("fire"), nullptr);
            scene.items["fire"].particleSystem->setDesign(*c.design);
            ASSERT_TRUE(scene.save(std::string("Projects/") + c.level));
            h.editor->closeLevel();
            h.editor->openLevel(std::string("Projects/") + c.level, true);
            ASSERT_EQ(scene.items["fire"].particleSystem->design(), *c.design);
        }
        const std::string project = (h.dir.path() / "Projects" / (std::string(c.level) + ".orn")).string();
        ASSERT_TRUE(designed || project == fixture);
        // The Main view as a picture of the level alone: no grid, nothing selected
        // (no gizmo), particles moved only by the steps below.
        h.editor->grid.enabled = false;
        scene.updateParticles = false;
        h.frames(2);
        ASSERT_EQ(scene.items.size(), 8u);
        ASSERT_EQ(scene.selectedKind, KindNone);

        orn::Level level;
        ASSERT_TRUE(level.loadFromFile(project).clean());

        const bool moves = c.design == &ranged;
        std::srand(ParticleSeed);
        for (int i = 0; i < ParticleSteps; ++i) {
            if (moves && i == ParticleSteps / 2)
                scene.items["fire"].particleSystem->move(movedBy);
            scene.stepParticleSystems(ParticleStep, true);
        }
        std::srand(ParticleSeed);
        for (int i = 0; i < ParticleSteps; ++i) {
            if (moves && i == ParticleSteps / 2) {
                ASSERT_NE(level.transformOf("fire"), nullptr);
                level.transformOf("fire")->move(movedBy);
            }
            level.update(ParticleStep);
        }

        const Shot cameras[] = {{orntest::FixtureCenterX, orntest::FixtureCenterY, orntest::FixtureZoom, 0.f},
                                {0.f, 0.f, 1.f, 0.7f},
                                {-80.f, -40.f, 0.3f, 2.f},
                                {30.f, 0.f, 2.5f, 5.f}};
        for (const Shot& cam : cameras) {
            h.editor->camera.centreOn({cam.x, cam.y});
            h.editor->camera.zoom = cam.zoom;
            h.editor->camera.view.setSize(h.editor->camera.imageRect.width * cam.zoom,
                                          h.editor->camera.imageRect.height * cam.zoom);
            scene.fixedShaderTime = cam.time;
            h.frames(1);
            const sf::Image shown = h.editor->renderTexture.getTexture().copyToImage();

            level.setShaderTime(cam.time);
            const sf::Image drawn = level.render(shown.getSize(), {{cam.x, cam.y}, cam.zoom});
            ASSERT_EQ(drawn.getSize(), shown.getSize());
            std::size_t differing = 0, background = 0;
            for (unsigned x = 0; x < shown.getSize().x; ++x)
                for (unsigned y = 0; y < shown.getSize().y; ++y) {
                    differing += shown.getPixel(x, y) != drawn.getPixel(x, y);
                    background += shown.getPixel(x, y) == orn::EditorBackground;
                }
            EXPECT_EQ(differing, 0u) << "camera " << cam.x << "," << cam.y << " zoom " << cam.zoom;
            EXPECT_LT(background, std::size_t(shown.getSize().x) * shown.getSize().y) << "the level is in view";
            if (&cam == &cameras[0])
                firstShot[caseIndex] = drawn;
        }
    }
    // Each design shows: the levels differ where the particles are.
    for (int other : {1, 2}) {
        ASSERT_EQ(firstShot[other - 1].getSize(), firstShot[other].getSize());
        std::size_t changed = 0;
        for (unsigned x = 0; x < firstShot[0].getSize().x; ++x)
            for (unsigned y = 0; y < firstShot[0].getSize().y; ++y)
                changed += firstShot[other - 1].getPixel(x, y) != firstShot[other].getPixel(x, y);
        EXPECT_GT(changed, 100u) << other;
    }
}
