// Particle systems in the running editor: the "Particle system" section of
// the Properties panel driven through its widgets, the Main view's "Update
// particles" switch and hidden items, duplicating and deleting systems that
// run their own thread, and the ".part" round trip through "Export" and
// "New object".
#include <gtest/gtest.h>

#define IMGUI_DEFINE_MATH_OPERATORS
#include <imgui.h>
#include <imgui_internal.h>

#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <thread>

#include "app/UiProbe.h"
#include "files/Files.h"
#include "model/EntryKind.h"
#include "particles/ParticleDesign.h"
#include "particles/ParticleRecord.h"
#include "particles/ParticleSystem.h"
#include "support/EditorHarnessUI.h"
#include "support/Eventually.h"

namespace {

using orntest::EditorHarness;

// Where particles are: the vertex positions, copied under the system's lock.
std::vector<sf::Vector2f> vertexPositions(const ParticleSystem& system) {
    std::lock_guard<std::recursive_mutex> lock(system.updateMutex);
    std::vector<sf::Vector2f> out;
    out.reserve(system.vertices.size());
    for (const sf::Vertex& v : system.vertices)
        out.push_back(v.position);
    return out;
}

// Waits until the system's worker has finished a whole pass that began after
// this call (the pass under way may have begun before it).
bool workerPassAfterNow(const ParticleSystem& system) {
    const std::uint64_t now = system.threadPasses;
    return orntest::eventually([&] { return system.threadPasses >= now + 2; });
}

std::string recordOf(const ParticleSystem& system) {
    std::ostringstream out;
    writeRecord(out, system);
    return out.str();
}

class ParticleUIFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.start());
        h.frames(1);
        h.openNewLevel("lvl");
        h.frames(2);
    }

    Scene& scene() { return h.editor->scene; }

    // A particle system item, selected, with its section open in the panel.
    ParticleSystem& makeSystem(const std::string& name, bool ownThread = false) {
        EXPECT_TRUE(scene().createItem(name, KindParticleSystem));
        Object& item = scene().items[name];
        item.selected = true;
        scene().select(name, KindParticleSystem);
        scene().properties.openSections = 1u << PropertiesPanel::ParticleSection;
        if (ownThread)
            item.particleSystem->setUseThread(true);
        return *item.particleSystem;
    }

    // The screen rectangle of the widget `id` in `window`, scrolled into view.
    // The widget is made ImGui's navigation target, whose rectangle ImGui
    // records while drawing it, even when it is scrolled out of sight.
    bool locate(ImGuiWindow* window, ImGuiID id, ImRect& rect) {
        for (int attempt = 0; attempt < 4 && window; ++attempt) {
            ImGui::SetFocusID(id, window);
            window->NavRectRel[0] = ImRect();
            h.frames(1);
            if (GImGui->NavId != id || window->NavRectRel[0].GetWidth() <= 0.f)
                return false;
            // Kept relative to where the window's content starts (scrolling included).
            const ImVec2 start = window->DC.CursorStartPos;
            rect = ImRect(window->NavRectRel[0].Min + start, window->NavRectRel[0].Max + start);
            const ImRect& visible = window->InnerClipRect;
            // Rows of lists reach past the clipping edges sideways: what counts
            // is that the row is in sight and its centre can be clicked.
            if (rect.Min.y >= visible.Min.y && rect.Max.y <= visible.Max.y && visible.Contains(rect.GetCenter()))
                return true;
            ImGui::SetScrollY(window, window->Scroll.y + rect.Min.y - visible.Min.y - 20.f);
            h.frames(1);
        }
        return false;
    }

    // A widget of the "Particle system" section, by label.
    bool locateInSection(const char* label, ImRect& rect) {
        ImGuiWindow* window = ImGui::FindWindowByName("Properties");
        if (!window)
            return false;
        const int section = PropertiesPanel::ParticleSection; // the panel's PushID for the section
        const ImGuiID seed = ImHashData(&section, sizeof(section), window->ID);
        return locate(window, ImHashStr(label, 0, seed), rect);
    }

    // A widget of the section inside one of its groups (ImGui::PushID(group)).
    bool locateInGroup(const char* group, const char* label, ImRect& rect) {
        ImGuiWindow* window = ImGui::FindWindowByName("Properties");
        if (!window)
            return false;
        const int section = PropertiesPanel::ParticleSection;
        const ImGuiID seed = ImHashStr(group, 0, ImHashData(&section, sizeof(section), window->ID));
        return locate(window, ImHashStr(label, 0, seed), rect);
    }

    void clickAt(const ImRect& rect) {
        h.click(static_cast<int>(rect.GetCenter().x), static_cast<int>(rect.GetCenter().y));
    }

    bool clickInSection(const char* label) {
        ImRect rect;
        if (!locateInSection(label, rect))
            return false;
        clickAt(rect);
        return true;
    }

    // Clicks an entry of the open combo popup.
    bool clickComboEntry(const char* entry) {
        ImGuiWindow* popup = ImGui::FindWindowByName("##Combo_00");
        ImRect rect;
        if (!popup || !popup->Active || !locate(popup, ImHashStr(entry, 0, popup->ID), rect))
            return false;
        clickAt(rect);
        return true;
    }

    bool clickInWindow(const char* window, const char* label) {
        ImGuiWindow* w = ImGui::FindWindowByName(window);
        ImRect rect;
        if (!w || !w->Active || !locate(w, ImHashStr(label, 0, w->ID), rect))
            return false;
        clickAt(rect);
        return true;
    }

    // Types into the field that has the keyboard and commits with Enter.
    void typeAndEnter(const std::string& text) {
        h.text(text);
        h.frames(1);
        h.keyDown(sf::Keyboard::Return);
        h.frames(1);
        h.keyUp(sf::Keyboard::Return);
        h.frames(1);
    }

    EditorHarness h;
};

TEST_F(ParticleUIFixture, EnterCommittedInputsReachTheSystem) {
    ParticleSystem& ps = makeSystem("fx");
    h.frames(2);

    struct Case {
        const char* label;
        const char* typed;
        float expected;
    };
    const Case cases[] = {
        {"Max particles", "250", 250.f},         {"Max particles", "0", 1.f}, // raised to at least 1
        {"Max particles", "-40", 1.f},           {"Spawn delay", "0.25", 0.25f},
        {"Spawn delay", "1e-5", 0.001f}, // scientific notation, raised to 0.001
        {"Spawn count when creating", "7", 7.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " <- " + c.typed);
        ASSERT_TRUE(clickInSection(c.label));
        // Typing alone changes nothing: only Enter commits.
        const std::string before = recordOf(ps);
        h.text(c.typed);
        h.frames(2);
        EXPECT_EQ(recordOf(ps), before);
        h.keyDown(sf::Keyboard::Return);
        h.frames(1);
        h.keyUp(sf::Keyboard::Return);
        h.frames(1);
        const std::string label = c.label;
        if (label == "Max particles") {
            EXPECT_EQ(ps.maxParticles, static_cast<std::uint32_t>(c.expected));
            EXPECT_EQ(scene().properties.maxParticlesEdit, static_cast<std::int32_t>(c.expected));
        } else if (label == "Spawn delay") {
            EXPECT_FLOAT_EQ(ps.spawnDelay, c.expected);
            EXPECT_FLOAT_EQ(scene().properties.spawnDelayEdit, c.expected);
        } else {
            EXPECT_EQ(ps.spawnCount, static_cast<std::int32_t>(c.expected));
        }
    }

    // The pool layout takes a new "Max particles" at once.
    ASSERT_TRUE(clickInSection("Draw newest on top"));
    EXPECT_FALSE(ps.drawNewestOnTop);
    ASSERT_TRUE(clickInSection("Max particles"));
    typeAndEnter("12");
    EXPECT_EQ(ps.maxParticles, 12u);
    {
        std::lock_guard<std::recursive_mutex> lock(ps.updateMutex);
        EXPECT_EQ(ps.particles.size(), 12u);
    }
}

TEST_F(ParticleUIFixture, ComboColoursAndCheckboxesChangeTheSystem) {
    ParticleSystem& ps = makeSystem("fx");
    h.frames(2);

    ASSERT_TRUE(clickInSection("Particle type"));
    ASSERT_TRUE(clickComboEntry("Quads(triangles)"));
    EXPECT_EQ(ps.particleType, ParticleSystem::QuadsAsTriangles);
    h.frames(10);
    {
        std::lock_guard<std::recursive_mutex> lock(ps.updateMutex);
        ASSERT_FALSE(ps.particles.empty());
        EXPECT_EQ(ps.vertices.size(), ps.particles.size() * 6u);
    }

    // Ctrl+click turns a colour component into a text field; the system gets
    // the typed byte with full alpha.
    ImGuiWindow* window = ImGui::FindWindowByName("Properties");
    ASSERT_NE(window, nullptr);
    const int section = PropertiesPanel::ParticleSection;
    const ImGuiID colourId = ImHashStr("Start color", 0, ImHashData(&section, sizeof(section), window->ID));
    ImRect red;
    ASSERT_TRUE(locate(window, ImHashStr("##X", 0, colourId), red));
    h.keyDown(sf::Keyboard::LControl, true);
    h.frames(1);
    clickAt(red);
    h.keyUp(sf::Keyboard::LControl);
    h.frames(1);
    h.keyDown(sf::Keyboard::BackSpace);
    h.frames(1);
    h.keyUp(sf::Keyboard::BackSpace);
    typeAndEnter("128");
    EXPECT_EQ(ps.startColor, sf::Color(128, 255, 255, 255));
    EXPECT_EQ(ps.endColor, sf::Color::White);

    // "Fading" stays within 0 ... 1 even when typed.
    for (const auto& [typed, expected] : {std::pair<const char*, float>{"7", 1.f}, {"-3", 0.f}}) {
        {
            auto lock = ps.lockParameters();
            ps.fading = 0.5f;
        }
        ImRect fading;
        ASSERT_TRUE(locateInSection("Fading", fading));
        h.keyDown(sf::Keyboard::LControl, true);
        h.frames(1);
        clickAt(fading);
        h.keyUp(sf::Keyboard::LControl);
        h.frames(1);
        typeAndEnter(typed);
        EXPECT_FLOAT_EQ(ps.fading, expected) << typed;
    }

    // Checkboxes: the worker flag launches a thread, the layout flag clears.
    ASSERT_TRUE(clickInSection("Use new, separate thread"));
    EXPECT_TRUE(ps.useThread);
    EXPECT_TRUE(ps.threadRunning());
    ASSERT_TRUE(clickInSection("Create particles on update"));
    EXPECT_FALSE(ps.createOnUpdate);
    ASSERT_TRUE(clickInSection("Use new, separate thread"));
    EXPECT_FALSE(ps.useThread);
    EXPECT_TRUE(orntest::eventually([&] { return !ps.threadRunning(); }));

    // "Create particle" spawns at once, even with automatic spawning off.
    ps.clear();
    ASSERT_TRUE(clickInSection("Create particle"));
    EXPECT_GE(ps.liveParticleCount(), 1u);
}

// A system the frame loop updates ages by the frames' durations in editor
// time, exactly as one updated by hand with the same durations; a stall of the
// machine is one long update (handed on a pass late: each pass updates by the
// duration of the one before).
// The design widgets with the mouse: a preset from the combo, a gradient stop
// added, a value dragged and an emitter shape picked are a history step each
// (the drag one step however far it goes), and Ctrl+Z takes them back.
TEST_F(ParticleUIFixture, DesignWidgetsChangeTheSystemOneStepEach) {
    ParticleSystem& ps = makeSystem("fx");
    h.frames(2);
    History& history = scene().edits.history;
    const std::size_t before = history.size();

    ASSERT_TRUE(clickInSection("Start from preset"));
    ASSERT_TRUE(clickComboEntry("magic"));
    h.frames(1);
    EXPECT_EQ(ps.design(), effectPreset(5));
    EXPECT_EQ(history.size(), before + 1);

    ImRect rect;
    ASSERT_TRUE(locateInGroup("gradient", "Add gradient stop", rect));
    clickAt(rect);
    h.frames(1);
    ASSERT_EQ(ps.design().gradient.size(), effectPreset(5).gradient.size() + 1);
    EXPECT_EQ(ps.design().gradient.back(), effectPreset(5).gradient.back()); // t 1, the last colour
    EXPECT_EQ(history.size(), before + 2);

    ASSERT_TRUE(locateInSection("Drag", rect));
    const sf::Vector2i from(static_cast<int>(rect.GetCenter().x), static_cast<int>(rect.GetCenter().y));
    h.drag(from, from + sf::Vector2i(80, 0));
    h.frames(2);
    EXPECT_GT(ps.design().drag, 0.2f);
    EXPECT_EQ(history.size(), before + 3);

    ASSERT_TRUE(clickInSection("Emitter shape"));
    ASSERT_TRUE(clickComboEntry("rectangle"));
    h.frames(1);
    EXPECT_EQ(ps.design().shape, EmitterShape::Rectangle);
    EXPECT_EQ(history.size(), before + 4);

    for (int i = 0; i < 4; ++i) {
        h.tap(sf::Keyboard::Z, true);
        h.frames(1);
    }
    EXPECT_FALSE(ps.hasDesign());
}

// The random ranges and the space in the panel: a dragged range and the
// space picked from its combo are a step each, saved in the level's design
// block and read back with it.
TEST_F(ParticleUIFixture, RangesAndSpaceAreEditedSavedAndReadBack) {
    ParticleSystem& ps = makeSystem("fx");
    h.frames(2);
    History& history = scene().edits.history;
    const std::size_t before = history.size();

    ImRect rect;
    ASSERT_TRUE(locateInGroup("ranges", "Size", rect));
    const sf::Vector2i from(static_cast<int>(rect.GetCenter().x), static_cast<int>(rect.GetCenter().y));
    h.drag(from, from + sf::Vector2i(60, 0));
    h.frames(2);
    const float size = ps.design().ranges.size;
    EXPECT_GT(size, 0.1f);
    EXPECT_LE(size, 1.f);
    EXPECT_EQ(history.size(), before + 1);

    ASSERT_TRUE(clickInSection("Space"));
    ASSERT_TRUE(clickComboEntry("world"));
    h.frames(1);
    EXPECT_EQ(ps.design().space, ParticleSpace::World);
    EXPECT_EQ(history.size(), before + 2);

    const ParticleDesign saved = ps.design();
    ASSERT_TRUE(scene().save("Projects/lvl"));
    h.editor->closeLevel();
    h.editor->openLevel("Projects/lvl", true);
    h.frames(1);
    ASSERT_NE(scene().items.find("fx"), nullptr);
    EXPECT_EQ(scene().items["fx"].particleSystem->design(), saved);
}

// The "Particle preview" window with the mouse: "Preview effect" opens it
// playing, "Pause" holds its time, the "Time" scrubber sends it to a time,
// "Restart" takes it back to 0. At the same scrubber place the count and the
// picture are the same, however it got there; the level's system is left alone.
TEST_F(ParticleUIFixture, PreviewPlaysPausesRestartsAndScrubsDeterministically) {
    ParticleSystem& ps = makeSystem("fx");
    ps.maxParticles = 400;
    ps.lifeTime = 1.5f;
    ps.startSpeed = ps.endSpeed = 40.f;
    ps.spawnCount = 3;
    ps.setDesign(effectPreset(5)); // magic: a ring with repeating bursts
    scene().updateParticles = false;
    h.frames(2);
    ASSERT_TRUE(clickInSection("Preview effect"));
    h.frames(2);
    ParticlePreviewWindow& window = h.editor->particlePreview;
    ASSERT_TRUE(window.visible());
    EXPECT_EQ(window.preview.itemName(), "fx");
    EXPECT_EQ(window.preview.state(), PreviewState::Playing);
    h.frames(30);
    EXPECT_GT(window.preview.seconds(), 0.3f);
    EXPECT_GT(window.preview.liveCount(), 0u);

    ASSERT_TRUE(h.clickWidget("Particle preview", "Pause"));
    h.frames(1);
    EXPECT_EQ(window.preview.state(), PreviewState::Paused);
    const float held = window.preview.seconds();
    h.frames(20);
    EXPECT_EQ(window.preview.seconds(), held);

    // A click at 30 % of the scrubber's width.
    ImVec2 min, max;
    ASSERT_TRUE(uiprobe::rect("Particle preview", "Time", min, max));
    const int x = static_cast<int>(min.x + (max.x - min.x) * 0.3f), y = static_cast<int>((min.y + max.y) / 2.f);
    auto scrubAndLook = [&](std::size_t& count, sf::Image& picture) {
        h.click(x, y);
        h.frames(2);
        count = window.preview.liveCount();
        picture = window.target.getTexture().copyToImage();
        return window.preview.seconds();
    };
    std::size_t firstCount = 0, secondCount = 0;
    sf::Image firstPicture, secondPicture;
    const float at = scrubAndLook(firstCount, firstPicture);
    EXPECT_EQ(window.preview.state(), PreviewState::Paused);
    EXPECT_GT(at, 2.5f);
    EXPECT_LT(at, 3.5f);
    EXPECT_GT(firstCount, 10u);

    ASSERT_TRUE(h.clickWidget("Particle preview", "Restart"));
    h.frames(1);
    EXPECT_LT(window.preview.seconds(), 0.1f);
    ASSERT_TRUE(h.clickWidget("Particle preview", "Play"));
    h.frames(25);
    EXPECT_EQ(window.preview.state(), PreviewState::Playing);
    EXPECT_EQ(scrubAndLook(secondCount, secondPicture), at);
    EXPECT_EQ(secondCount, firstCount);
    ASSERT_EQ(secondPicture.getSize(), firstPicture.getSize());
    std::size_t differing = 0, lit = 0;
    for (unsigned px = 0; px < firstPicture.getSize().x; ++px)
        for (unsigned py = 0; py < firstPicture.getSize().y; ++py) {
            differing += firstPicture.getPixel(px, py) != secondPicture.getPixel(px, py);
            lit += firstPicture.getPixel(px, py) != firstPicture.getPixel(0, 0);
        }
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(lit, 20u) << "the particles are in the picture";
    EXPECT_EQ(ps.liveParticleCount(), 0u) << "the level's system did not run";
}

TEST_F(ParticleUIFixture, FrameUpdatesAgeSystemsByEditorTime) {
    ParticleSystem& ps = makeSystem("fx");
    ParticleSystem byHand;
    const auto expectSame = [&](const char* when) {
        EXPECT_EQ(ps.liveParticleCount(), byHand.liveParticleCount()) << when;
        EXPECT_EQ(ps.spawnTimer, byHand.spawnTimer) << when;
    };
    ASSERT_TRUE(h.frames(45));
    for (int i = 0; i < 45; ++i)
        byHand.update(h.frameStep);
    expectSame("after 45 frames");
    EXPECT_GT(ps.liveParticleCount(), 3u);

    const sf::Time stall = sf::seconds(0.75f);
    h.stall(stall);
    ASSERT_TRUE(h.frames(2));
    byHand.update(h.frameStep);
    byHand.update(stall + h.frameStep);
    expectSame("after the stall");
}

// What stops a system from updating: the Main view's "Update particles"
// switch (H) or hiding its item (V in the Properties panel).
struct FreezeCase {
    const char* name;
    sf::Keyboard::Key key;
    bool ownThread;
    bool keepsUpdating;
};

class ParticleFreezeTest : public ParticleUIFixture, public ::testing::WithParamInterface<FreezeCase> {};

TEST_P(ParticleFreezeTest, SystemStopsOrKeepsGoing) {
    const FreezeCase& c = GetParam();
    ParticleSystem& ps = makeSystem("fx", c.ownThread);
    // Particles from the frames' updates or from the worker's.
    ASSERT_TRUE(orntest::eventually([&] {
        h.frames(1);
        return ps.liveParticleCount() > 0;
    }));

    // The key goes to the Main view (H) or the Properties panel (V).
    const sf::Vector2i centre = h.viewCentre();
    h.mouseMove(centre.x, centre.y);
    h.frames(1);
    h.tap(c.key);
    if (c.key == sf::Keyboard::H) {
        EXPECT_FALSE(scene().updateParticles);
        EXPECT_FALSE(ps.updateEnabled);
    } else {
        EXPECT_FALSE(scene().items["fx"].visible);
    }
    // A worker's update under way when the key acted has finished.
    if (c.ownThread) {
        ASSERT_TRUE(workerPassAfterNow(ps));
    }
    const std::vector<sf::Vector2f> before = vertexPositions(ps);
    h.frames(6);
    if (c.ownThread) {
        ASSERT_TRUE(workerPassAfterNow(ps)); // the worker had a whole pass to update in
    }
    const std::vector<sf::Vector2f> after = vertexPositions(ps);
    EXPECT_EQ(after != before, c.keepsUpdating);

    // Switched back, every system moves again.
    h.tap(c.key);
    EXPECT_TRUE(orntest::eventually([&] {
        h.frames(1);
        return vertexPositions(ps) != after;
    }));
}

INSTANTIATE_TEST_SUITE_P(Particles, ParticleFreezeTest,
                         ::testing::Values(FreezeCase{"UpdatesOffMainThread", sf::Keyboard::H, false, false},
                                           FreezeCase{"UpdatesOffOwnThread", sf::Keyboard::H, true, false},
                                           FreezeCase{"HiddenMainThread", sf::Keyboard::V, false, false},
                                           FreezeCase{"HiddenOwnThread", sf::Keyboard::V, true, true}),
                         [](const ::testing::TestParamInfo<FreezeCase>& info) { return std::string(info.param.name); });

TEST_F(ParticleUIFixture, DuplicateOfThreadedSystemRunsItsOwnThreadAndEitherCanGo) {
    ParticleSystem& source = makeSystem("fx", true);
    source.setMaxParticles(37);
    {
        auto lock = source.lockParameters();
        source.spawnPosition = {5.f, -3.f};
        source.lifeTime = 3.f;
    }
    source.setPosition(40.f, 20.f);
    h.frames(3);

    h.tap(sf::Keyboard::D, true);
    ASSERT_EQ(scene().items.size(), 2u);
    std::string copyName;
    for (auto& [name, item] : scene().items)
        if (name != "fx")
            copyName = name;
    Object& copyItem = scene().items[copyName];
    ASSERT_TRUE(copyItem.particleSystem);
    ParticleSystem& copy = *copyItem.particleSystem;
    EXPECT_EQ(recordOf(copy), recordOf(source));
    EXPECT_EQ(copy.getPosition(), source.getPosition());
    EXPECT_TRUE(copy.useThread);
    ASSERT_TRUE(copy.threadRunning());
    EXPECT_NE(copy.thread.get_id(), source.thread.get_id());
    EXPECT_EQ(scene().selectedName, "fx"); // the panel keeps the source

    // The copy moves on its own thread, whatever the source does.
    {
        auto lock = source.lockParameters();
        source.createOnUpdate = false;
    }
    EXPECT_TRUE(orntest::eventually([&] { return copy.liveParticleCount() > 0; }));
    const std::vector<sf::Vector2f> copyBefore = vertexPositions(copy);
    EXPECT_TRUE(orntest::eventually([&] { return vertexPositions(copy) != copyBefore; }));

    // Delete the copy (Ctrl+Delete on the selection): the source runs on.
    copyItem.selected = true;
    scene().select(copyName, KindParticleSystem);
    h.frames(1);
    h.tap(sf::Keyboard::Delete, true);
    EXPECT_FALSE(scene().items.contains(copyName));
    EXPECT_TRUE(source.threadRunning());
    {
        auto lock = source.lockParameters();
        source.createOnUpdate = true;
    }
    EXPECT_TRUE(orntest::eventually([&] { return source.liveParticleCount() > 0; }));
    const std::vector<sf::Vector2f> sourceBefore = vertexPositions(source);
    EXPECT_TRUE(orntest::eventually([&] { return vertexPositions(source) != sourceBefore; }));

    // And the source goes the same way.
    scene().items["fx"].selected = true;
    scene().select("fx", KindParticleSystem);
    h.frames(1);
    h.tap(sf::Keyboard::Delete, true);
    EXPECT_TRUE(scene().items.empty());
    EXPECT_TRUE(h.frames(3));
}

TEST_F(ParticleUIFixture, ExportedRecordMakesTheSameSystemAtTheDropPosition) {
    ParticleSystem& ps = makeSystem("fx", true);
    ps.setParticleType(ParticleSystem::TriangleFan);
    ps.setSpawnDelay(0.05f);
    ps.setMaxParticles(321);
    ps.setDrawNewestOnTop(false);
    {
        auto lock = ps.lockParameters();
        ps.lifeTime = 2.5f;
        ps.fireAngle = 45.f;
        ps.fireRotation = 0.123456789f;
        ps.startColor = sf::Color(255, 128, 0);
        ps.endColor = sf::Color(0, 64, 255);
        ps.spawnPosition = {1.5f, -2.f};
        ps.maxSpeedMultiplier = 3.f;
        ps.fading = 0.4f;
    }
    h.frames(2);

    ASSERT_TRUE(clickInSection("Export particle system"));
    h.frames(1);
    ASSERT_EQ(h.editor->state, StateExport);
    setBuffer(h.editor->buffers.exportName, "Projects/lvl/fire.part");
    ASSERT_TRUE(clickInWindow("Export", "Save"));
    EXPECT_EQ(h.editor->state, StateNone);

    std::ifstream file("Projects/lvl/fire.part", std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, recordOf(ps));
    std::istringstream tokens(written);
    int count = 0;
    for (std::string token; tokens >> token;)
        ++count;
    EXPECT_EQ(count, 33);
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.back(), ' ');
    EXPECT_NE(written.find(" 0.123457 "), std::string::npos);

    // The file dragged from the Files panel onto the Main view opens "New
    // object" for it; the new system goes where the file was dropped.
    ASSERT_TRUE(h.refreshFiles());
    sf::Vector2i entry;
    ASSERT_TRUE(h.widgetCentre("Files", "fire.part", entry));
    h.drag(entry, h.worldToWindow(sf::Vector2f(120.f, 40.f)));
    ASSERT_EQ(h.editor->state, StateNewObject);
    const sf::Vector2f dropped = h.editor->dropPosition;
    EXPECT_NEAR(dropped.x, 120.f, 1.f);
    EXPECT_NEAR(dropped.y, 40.f, 1.f);
    h.frames(1);
    setBuffer(h.editor->buffers.fileItemName, "camp fire");
    h.keyDown(sf::Keyboard::Return);
    h.frames(1);
    h.keyUp(sf::Keyboard::Return);
    h.frames(1);
    EXPECT_EQ(h.editor->state, StateNone);
    Object* made = scene().items.find("camp_fire");
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->particleSystem);
    EXPECT_EQ(made->kind, KindParticleSystem);
    EXPECT_EQ(recordOf(*made->particleSystem), recordOf(ps));
    EXPECT_EQ(made->particleSystem->getPosition(), dropped);
    EXPECT_EQ(h.editor->dropPosition, sf::Vector2f(0.f, 0.f));
    EXPECT_FALSE(made->particleSystem->useThread); // not part of the record
    {
        std::lock_guard<std::recursive_mutex> lock(made->particleSystem->updateMutex);
        EXPECT_EQ(made->particleSystem->particles.size(), 321u); // the pool layout was read
    }
}

} // namespace
