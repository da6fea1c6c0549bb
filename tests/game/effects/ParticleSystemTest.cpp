// The own particle engine: definitions read from system files, systems
// stepped over a fixed clock, and the manager that runs them.
#include "game/effects/ParticleLibraryManager.h"
#include "game/effects/ParticleManager.h"
#include "game/effects/ParticleSystem.h"

#include "framework/core/Random.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <climits>
#include <cmath>
#include <memory>

namespace {

// Builds a minimal definition with the given emission rate and lifetime. Each particle gets a
// fixed life (min equals max) and a set end colour, so counts are easy to predict.
ParticleSystemInfo Info(int emission, float lifetime, float life = 1.0f)
{
    ParticleSystemInfo s;
    s.emission = emission;
    s.lifetime = lifetime;
    s.particleLifeMin = s.particleLifeMax = life;
    s.colorEnd = {0, 1, 1, 1};
    return s;
}

// Wraps the body in a particles root and expects ReadSystem to accept it. A root with any other
// name is rejected, as the definitions test shows.
ParticleSystemInfo Read(const std::string& body)
{
    TiXmlDocument doc;
    doc.Parse(("<particles>" + body + "</particles>").c_str());
    ParticleSystemInfo s;
    EXPECT_TRUE(ParticleLibraryManager::ReadSystem(doc.RootElement(), s));
    return s;
}

TEST(ParticleSystem, ABurstEmitsItsCountOnceThenStops)
{
    Kivo::SeedRandomInt(7);
    // FireAt marks the system as a burst. The first Update emits all 20 particles and stops the
    // system. The particles live 0.5 s, or 50 units, so they are all still alive after 41 updates
    // and all gone after 61.
    ParticleSystem s(Info(20, ParticleSystem::kBurst, 0.5f), 0);
    s.FireAt(100, 100);
    EXPECT_EQ(s.mAge, ParticleSystem::kBurst);
    s.Update(1);
    EXPECT_EQ(s.mCount, 20);
    EXPECT_EQ(s.mAge, ParticleSystem::kStopped);
    for (int i = 0; i < 40; ++i)
        s.Update(1);
    EXPECT_EQ(s.mCount, 20);
    for (int i = 0; i < 20; ++i)
        s.Update(1);
    EXPECT_EQ(s.mCount, 0);
}

TEST(ParticleSystem, EndlessNeverStopsAndTimedStopsAtItsLifetime)
{
    ParticleSystem endless(Info(100, ParticleSystem::kEndless), 0);
    endless.FireAt(0, 0);
    // A thousand updates make 10 s. The timed system stops at 0.5 s, and its one-second particles
    // have died long before the run ends.
    ParticleSystem timed(Info(100, 0.5f), 0);
    timed.FireAt(0, 0);
    for (int i = 0; i < 1000; ++i) {
        endless.Update(1);
        timed.Update(1);
    }
    EXPECT_EQ(endless.mAge, ParticleSystem::kEndless);
    EXPECT_EQ(timed.mAge, ParticleSystem::kStopped);
    EXPECT_EQ(timed.mCount, 0);
}

TEST(ParticleSystem, TheFractionOfAParticleCarriesOver)
{
    // The residue grows by 0.25 each step, so the first particle appears on step 4, when it
    // reaches 1.0. The second appears on step 8, when it reaches 2.0. A life of 100 keeps every
    // particle alive.
    ParticleSystem s(Info(25, ParticleSystem::kEndless, 100), 0); // a quarter particle a step
    s.FireAt(0, 0);
    std::vector<int> counts;
    for (int i = 0; i < 8; ++i) {
        s.Update(1);
        counts.push_back(s.mCount);
    }
    EXPECT_EQ(counts, (std::vector<int>{0, 0, 0, 1, 1, 1, 1, 2}));
}

TEST(ParticleSystem, ADeadParticleTakesTheLastOnesSlot)
{
    Kivo::SeedRandomInt(3);
    ParticleSystemInfo info = Info(3, ParticleSystem::kBurst);
    ParticleSystem s(info, 0);
    s.FireAt(0, 0);
    s.Update(1);
    ASSERT_EQ(s.mCount, 3);
    // A terminal age of 0.005 is shorter than one 0.01 s step. When the particle dies, the last
    // particle is copied into its slot, so slot 0 ends up near x 1234, give or take one step's
    // motion.
    s.mParticles[0].terminalAge = 0.005f; // dies at the next step
    s.mParticles[2].x = 1234;
    s.Update(1);
    ASSERT_EQ(s.mCount, 2);
    EXPECT_NEAR(s.mParticles[0].x, 1234, 10);
}

TEST(ParticleSystem, HugeEmissionsAndZeroLivesStaySafe)
{
    // With a zero particle life and an update of 1e6 units, the emitted count must still stop at
    // kMaxParticles, and every particle's alpha and size delta must stay finite.
    ParticleSystemInfo info = Info(100000, ParticleSystem::kEndless, 0);
    ParticleSystem s(info, 0);
    s.FireAt(0, 0);
    s.Update(1e6f); // one step of 10 000 s
    EXPECT_EQ(s.mCount, ParticleSystem::kMaxParticles);
    for (int i = 0; i < s.mCount; ++i) {
        EXPECT_TRUE(std::isfinite(s.mParticles[i].color.a));
        EXPECT_TRUE(std::isfinite(s.mParticles[i].sizeDelta));
    }
    s.Update(1);
    EXPECT_LE(s.mCount, ParticleSystem::kMaxParticles);

    // The largest rate fills the free slots and no more, as a burst and
    // over a step so long that the count it asks for is past any float;
    // the system emits on after it.
    ParticleSystem burst(Info(INT_MAX, ParticleSystem::kBurst), 0);
    // The INT_MAX rate, as a burst or over a step of 3e38 units, may only fill the free slots. The
    // emission residue must remain a finite number afterwards.
    burst.FireAt(0, 0);
    burst.Update(1);
    EXPECT_EQ(burst.mCount, ParticleSystem::kMaxParticles);
    ParticleSystem endless(Info(INT_MAX, ParticleSystem::kEndless, 0), 0);
    endless.FireAt(0, 0);
    endless.Update(3e38f);
    EXPECT_EQ(endless.mCount, ParticleSystem::kMaxParticles);
    EXPECT_TRUE(std::isfinite(endless.mEmissionResidue));
    endless.Update(1); // the last step's particles die and new ones take their slots
    EXPECT_EQ(endless.mCount, ParticleSystem::kMaxParticles);
}

TEST(ParticleSystem, AFixedRateRunsWholeStepsOnly)
{
    // Steps of 0.25 s, one particle each; the residue counts the update's
    // own units, hundredths of a second.
    ParticleSystem s(Info(4, ParticleSystem::kEndless, 1000), 4);
    // A fixed rate of 4 splits each update unit into four steps. Two updates of 0.125 complete the
    // first step, and Update(1) runs four more, reaching 5 with nothing left over. The stall then
    // adds exactly 100 steps, 105 in all, and keeps less than one step of residue.
    s.FireAt(0, 0);
    s.Update(0.125f);
    EXPECT_EQ(s.mCount, 0);
    s.Update(0.125f);
    EXPECT_EQ(s.mCount, 1);
    s.Update(1);
    EXPECT_EQ(s.mCount, 5);
    EXPECT_EQ(s.mUpdateResidue, 0);
    s.Update(1e9f); // a stall runs a bounded number of steps and drops the rest
    EXPECT_EQ(s.mCount, 105);
    EXPECT_LT(s.mUpdateResidue, s.mUpdateStep);
}

// A new particle's draws: life, the point along the path, the jitter of x
// then y, the born box's x then y, then the cone and the speed.
TEST(ParticleSystem, ANewParticleDrawsItsPlaceInOrder)
{
    ParticleSystemInfo info = Info(1, ParticleSystem::kBurst);
    info.bornWidth = 40;
    info.bornHeight = 60;
    info.spread = 1;
    info.speedMin = 1;
    info.speedMax = 3;
    ParticleSystem s(info, 0);
    s.FireAt(100, 200);
    // Copying the current point into the previous one leaves no path, so the draw made along the
    // path cannot move the particle.
    s.mPrevX = s.mX; // no path: only the jitter and the born box place it
    s.mPrevY = s.mY;
    Kivo::SeedRandomInt(12345);
    s.Update(1);
    ASSERT_EQ(s.mCount, 1);

    // The same seed is replayed and each draw is repeated in the documented order. The born box of
    // 40 by 60 gives offsets of ±20 and ±30. A spread of 1 gives a cone of ±0.5 radians around
    // straight up.
    Kivo::SeedRandomInt(12345);
    Kivo::RandomFloat(1, 1); // life
    Kivo::RandomFloat(0, 1); // along the path
    const float jitterX = Kivo::RandomFloat(-2, 2);
    const float jitterY = Kivo::RandomFloat(-2, 2);
    const float bornX = Kivo::RandomFloat(-20, 20);
    const float bornY = Kivo::RandomFloat(-30, 30);
    const float angle = -3.14159265f / 2 + Kivo::RandomFloat(0, 1) - 0.5f;
    const float speed = Kivo::RandomFloat(1, 3);
    const Particle& p = s.mParticles[0];
    EXPECT_FLOAT_EQ(p.x, 100 + jitterX + bornX);
    EXPECT_FLOAT_EQ(p.y, 200 + jitterY + bornY);
    EXPECT_FLOAT_EQ(p.vx, std::cos(angle) * speed);
    EXPECT_FLOAT_EQ(p.vy, std::sin(angle) * speed);
}

TEST(ParticleSystem, ParticlesOnTheSystemsPointGetNoDirection)
{
    ParticleSystemInfo info = Info(1, ParticleSystem::kBurst);
    // A particle with radial acceleration 50 that sits exactly on the system's point and is at
    // rest must keep a velocity of exactly zero.
    info.radialAccMin = info.radialAccMax = 50;
    ParticleSystem s(info, 0);
    s.FireAt(0, 0);
    s.Update(1);
    s.mParticles[0].x = s.mParticles[0].y = 0;
    s.mParticles[0].vx = s.mParticles[0].vy = 0;
    s.Update(1);
    EXPECT_EQ(s.mParticles[0].vx, 0);
    EXPECT_EQ(s.mParticles[0].vy, 0);
}

TEST(ParticleSystem, MovingCarriesTheParticlesAlongWhenAsked)
{
    ParticleSystem s(Info(5, ParticleSystem::kBurst), 0);
    s.FireAt(10, 10);
    s.Update(1);
    const float x0 = s.mParticles[0].x;
    // Passing true moves the particles by the same 20 pixels as the system, while passing false
    // leaves them in place. The stopped burst takes the new point as its previous one. The running
    // endless system keeps 10 there, so it emits along the path it moved over.
    s.MoveTo(30, 10, true);
    EXPECT_FLOAT_EQ(s.mParticles[0].x, x0 + 20);
    s.MoveTo(50, 10, false);
    EXPECT_FLOAT_EQ(s.mParticles[0].x, x0 + 20);
    EXPECT_EQ(s.mPrevX, 50); // a stopped system starts afresh where it is put
    ParticleSystem running(Info(5, ParticleSystem::kEndless), 0);
    running.FireAt(10, 10);
    running.MoveTo(30, 10, false);
    EXPECT_EQ(running.mPrevX, 10); // a running one emits along the way
}

TEST(ParticleDefinitions, FieldsDefaultsAndColours)
{
    // With no fields at all, the start colour's alpha is 1 and its red 0, the rate and lifetime
    // are 0, and there is no image.
    const ParticleSystemInfo missing = Read("");
    EXPECT_EQ(missing.colorStart.a, 1);
    EXPECT_EQ(missing.colorStart.r, 0);
    EXPECT_EQ(missing.emission, 0);
    EXPECT_EQ(missing.lifetime, 0);
    EXPECT_TRUE(missing.imageId.empty());

    // The colour value 0x80FF0000 gives alpha 128 / 255 = 0.502, red 1 and green 0. A relative
    // value of 2 reads as true, and a wave_size with no value reads as 0.
    const ParticleSystemInfo s = Read(R"(<color_start value="0x80FF0000"/><emission value="20"/>
        <lifetime value="-3"/><relative value="2"/><color_blend value="1"/><spread value="6.5"/>
        <wave_size/><image_id value="IMAGE_X"/>)");
    EXPECT_NEAR(s.colorStart.a, 0.502, 1e-3);
    EXPECT_EQ(s.colorStart.r, 1);
    EXPECT_EQ(s.colorStart.g, 0);
    EXPECT_EQ(s.emission, 20);
    EXPECT_EQ(s.lifetime, -3);
    EXPECT_TRUE(s.relative);
    EXPECT_EQ(s.blend, 1);
    EXPECT_FLOAT_EQ(s.spread, 6.5f);
    EXPECT_EQ(s.waveSize, 0);
    EXPECT_EQ(s.imageId, "IMAGE_X");

    // Every rate above 0 is kept, however large (the free slots bound what
    // a step emits); past the 32 bits it is the largest; below 0 it is none.
    const struct {
        const char* value;
        int emission;
    } rates[] = {
        {"-5", 0},
        {"100001", 100001},
        {"2147483647", INT_MAX},
        {"99999999999", INT_MAX},
        {"-99999999999", 0},
    };
    for (const auto& r : rates)
        EXPECT_EQ(Read(std::string("<emission value=\"") + r.value + "\"/>").emission, r.emission) << r.value;
    // A value of nan, or one beyond the float range, reads as 0. The largest finite values are
    // kept.
    EXPECT_EQ(Read(R"(<speed_min value="nan"/>)").speedMin, 0);
    EXPECT_EQ(Read(R"(<alpha_var value="-1e39"/>)").alphaVar, 0) << "past the float range";
    EXPECT_FLOAT_EQ(Read(R"(<alpha_var value="3e38"/>)").alphaVar, 3e38f);

    // A root named system, rather than particles, makes ReadSystem return false.
    TiXmlDocument other;
    other.Parse("<system/>");
    ParticleSystemInfo none;
    EXPECT_FALSE(ParticleLibraryManager::ReadSystem(other.RootElement(), none));
}

struct Library : ::testing::Test {
    // Deletes whatever library manager exists, so loaded systems do not carry over from one test
    // into the next.
    ~Library() override { delete ParticleLibraryManager::Existing(); }
    testsupport::TempDir dir;
};

TEST_F(Library, TheIndexNamesTheSystemsAndALaterIdWins)
{
    const std::string a = dir.Write("a.xml", "<particles><emission value=\"1\"/></particles>");
    const std::string b = dir.Write("b.xml", "<particles><emission value=\"2\"/></particles>");
    // Two entries share id x, and the later one, with emission 2, wins. The entries with a missing
    // file, with no id or with no file are dropped, which leaves a count of 1. Loading an index
    // that does not exist fails.
    const std::string index = dir.Write(
        "index.xml", "<particles><system id=\"x\" file=\"" + a + "\"/><system id=\"x\" file=\"" + b +
                         "\"/><system id=\"gone\" file=\"" + dir / "missing.xml" +
                         "\"/><system file=\"" + a + "\"/><system id=\"y\"/></particles>");
    ParticleLibraryManager* library = GetParticleLibraryManager();
    EXPECT_FALSE(library->Load(dir / "nothing.xml"));
    ASSERT_TRUE(library->Load(index));
    EXPECT_EQ(library->Count(), 1u);
    ParticleSystemInfo info;
    ASSERT_TRUE(library->Find("x", info));
    EXPECT_EQ(info.emission, 2);
    EXPECT_FALSE(library->Find("gone", info));
}

TEST_F(Library, TheManagerSpawnsKnownSystemsUpToItsLimitAndDropsEndedOnes)
{
    const std::string a =
        dir.Write("a.xml", "<particles><emission value=\"20\"/><lifetime value=\"-3\"/>"
                           "<particle_life_min value=\"0.1\"/><particle_life_max value=\"0.1\"/></particles>");
    ASSERT_TRUE(GetParticleLibraryManager()->Load(
        dir.Write("index.xml", "<particles><system id=\"burst\" file=\"" + a + "\"/></particles>")));
    ParticleManager manager;
    // An unknown id spawns nothing. Once kMaxSystems systems are spawned, a further spawn returns
    // null. Each spawned system takes the offset set before it.
    EXPECT_EQ(manager.Spawn("unknown", 0, 0), nullptr);
    manager.SetOffset(3, 4);
    for (int i = 0; i < ParticleManager::kMaxSystems; ++i)
        ASSERT_NE(manager.Spawn("burst", float(i), 0), nullptr);
    EXPECT_EQ(manager.Spawn("burst", 0, 0), nullptr);
    EXPECT_EQ(manager.Get(0)->mOffsetX, 3);
    EXPECT_TRUE(manager.IsActive());
    manager.Update(1);
    EXPECT_EQ(manager.Count(), ParticleManager::kMaxSystems);
    EXPECT_EQ(manager.Get(0)->mCount, 20);
    // The particles live 0.1 s, or 10 units, so after these further updates every system has ended
    // and the manager is idle.
    for (int i = 0; i < 11; ++i)
        manager.Update(1);
    EXPECT_FALSE(manager.IsActive());
}

TEST_F(Library, RemovingASystemMovesTheLastIntoItsSlot)
{
    const std::string burst = dir.Write("b.xml", "<particles><emission value=\"1\"/><lifetime value=\"-3\"/>"
                                                 "<particle_life_min value=\"0.01\"/><particle_life_max "
                                                 "value=\"0.01\"/></particles>");
    const std::string endless = dir.Write("e.xml", "<particles><emission value=\"1\"/><lifetime value=\"-1\"/>"
                                                   "</particles>");
    ASSERT_TRUE(GetParticleLibraryManager()->Load(dir.Write(
        "index.xml", "<particles><system id=\"b\" file=\"" + burst + "\"/><system id=\"e\" file=\"" + endless +
                         "\"/></particles>")));
    ParticleManager manager;
    manager.Spawn("b", 0, 0);
    manager.Spawn("e", 1, 0);
    ParticleSystem* last = manager.Spawn("e", 2, 0);
    manager.Update(1); // the burst emits
    // The burst system ends when its only particle dies, and the last system spawned moves into
    // slot 0.
    manager.Update(1); // its particle dies: the last system takes slot 0
    ASSERT_EQ(manager.Count(), 2);
    EXPECT_EQ(manager.Get(0), last);
}

} // namespace
