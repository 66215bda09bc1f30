// The autosave takes a snapshot of the level on the main thread and makes
// the text on its worker: what is written is the level as it was when the
// period came, however the level changes while the worker runs, and the
// snapshot's text is the project text byte for byte.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "model/ProjectSnapshot.h"
#include "particles/ParticleSystem.h"
#include "scene/Autosave.h"
#include "scene/LevelEdits.h"
#include "scene/Scene.h"
#include "scene/TransformType.h"
#include "support/Eventually.h"
#include "tilemap/TileMap.h"

namespace {

// A writer that holds the worker inside the write until released.
struct HeldWriter {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false, released = false;
    std::string path, bytes;

    orn::FileWriter writer() {
        return [this](const std::string& to, const std::string& text, std::string&) {
            std::unique_lock<std::mutex> lock(mutex);
            path = to;
            bytes = text;
            entered = true;
            changed.notify_all();
            changed.wait(lock, [this] { return released; });
            return true;
        };
    }
    bool hasEntered() {
        std::lock_guard<std::mutex> lock(mutex);
        return entered;
    }
    void release() {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    }
};

struct Level {
    bool autoUpdate = false, quiet = false, multiple = false;
    TransformType gizmo;
    Scene scene{&gizmo, &autoUpdate, &quiet, &multiple};

    Level() {
        EXPECT_TRUE(scene.edits.addItem("ground", KindTileMap, "", TileMapShape{}));
        EXPECT_TRUE(scene.edits.addItem("hero", KindSprite, "", TileMapShape{}));
        EXPECT_TRUE(scene.edits.addItem("sparks", KindParticleSystem, "", TileMapShape{}));
        EXPECT_TRUE(scene.edits.addMarker("spawn", orn::MarkerShape::Polygon, {1.5f, -2.25f}));
        EXPECT_TRUE(scene.edits.setProperty(PropertyOwner::item("hero"), "speed", 1.0 / 3.0));
        EXPECT_TRUE(scene.edits.moveItem("hero", {1234.5678f, -0.1f}));
    }
};

} // namespace

TEST(AutosaveSnapshot, TheSnapshotsTextIsTheProjectTextAndOutlivesLaterEdits) {
    Level level;
    const std::string before = level.scene.projectText();
    const ProjectSnapshot snapshot = level.scene.projectSnapshot();
    EXPECT_EQ(LevelModel::projectText(snapshot), before);
    ASSERT_TRUE(level.scene.edits.moveItem("hero", {10.f, 10.f}));
    ASSERT_TRUE(level.scene.edits.deleteItem("ground"));
    EXPECT_NE(level.scene.projectText(), before);
    EXPECT_EQ(LevelModel::projectText(snapshot), before);
}

TEST(AutosaveSnapshot, TheWorkerWritesTheLevelAsItWasWhenThePeriodCame) {
    Level level;
    HeldWriter held;
    {
        orn::Autosave autosave(held.writer());
        autosave.start("Projects/level.orn.recovery", sf::Time::Zero);
        const std::string atThePeriod = level.scene.projectText();
        ASSERT_TRUE(autosave.update(level.scene, sf::seconds(orn::Autosave::IntervalSeconds + 1.f)));
        // The level changes while the worker makes and writes its text.
        ASSERT_TRUE(orntest::eventually([&] { return held.hasEntered(); }));
        ASSERT_TRUE(level.scene.edits.moveItem("hero", {5.f, 5.f}));
        ASSERT_TRUE(level.scene.edits.setProperty(PropertyOwner::item("spawn"), "note", std::string("later")));
        EXPECT_TRUE(autosave.writing());
        held.release();
        autosave.wait();
        EXPECT_EQ(held.path, "Projects/level.orn.recovery");
        EXPECT_EQ(held.bytes, atThePeriod);
        EXPECT_EQ(autosave.writesDone(), 1u);
        EXPECT_EQ(autosave.lastFailure(), "");
    }
}
