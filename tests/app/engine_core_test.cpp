// Start-up, the pass pacing on the virtual clock, the quit confirmation and the blend tables.
#include <gtest/gtest.h>

#include "app/app_base.h"
#include "qortool/aos_writer.h"
#include "test_support.h"

namespace {

using namespace qor;

// Every test owns one of these, with its own temporary folder, headless platform and application.
// The order of the members matters: they are destroyed from the last to the first, so the
// application goes before the platform it refers to, and the folder with the trace file goes last.
struct Engine {
    explicit Engine(platform::AnswerPolicy answer = platform::AnswerPolicy::First) {
        platform::RunOptions o;
        o.headless = true;
        o.answer = answer;
        o.traceFile = dir / "trace.txt";
        platform = platform::CreateHeadlessPlatform(o);
        app = std::make_unique<CAppBase>(*platform);
        game = dir / "game";
        qortest::MakeIdleGame(game);
    }
    // Start-up is kept out of the constructor so that a test can first put files into the game
    // folder.
    bool Start() { return app->Startup(game); }
    uint32_t Now() { return platform->clock().NowMs(); }
    std::vector<std::string> Trace() { return qortest::ReadLines(dir / "trace.txt"); }

    qortest::TempDir dir;
    std::string game;
    std::unique_ptr<platform::Platform> platform;
    std::unique_ptr<CAppBase> app;
};

TEST(EngineCore, StartupHooksShowsTheWindowAndMakesTheSaveFolder) {
    Engine e;
    ASSERT_TRUE(e.Start());
    EXPECT_EQ(e.app->State(), AppState::Active);
    EXPECT_TRUE(e.platform->video().IsVisible());
    EXPECT_EQ(e.app->Window()->Hooks().Count(), 3u);
    EXPECT_TRUE(std::filesystem::is_directory(e.game + "/save"));
    EXPECT_EQ(e.app->Core()->Frame().stepFlag, 0) << "the first frame only handles input";
}

TEST(EngineCore, StartupOpensTheArchivesAndAllocatesTheLoadBuffers) {
    Engine e;
    std::vector<uint8_t> arc;
    std::string err;
    // The two names differ in case, and both archives must be found. The entry is stored as a.bmp
    // and looked up as A.BMP below, so entry names ignore case as well.
    for (const char* name : {"grp.aos", "CV.AOS"}) {
        ASSERT_TRUE(qortool::BuildAos({{"a.bmp", {1, 2, 3}}}, name, arc, err)) << err;
        qortest::WriteFile(e.game + "/" + name, std::string(arc.begin(), arc.end()));
    }
    ASSERT_TRUE(e.Start());
    ResourceState& r = e.app->Core()->Resources();
    // The size is that of the three bytes packed above.
    EXPECT_EQ(r.pictures->EntrySize("A.BMP"), 3);
    EXPECT_EQ(r.scripts->Find("a.bmp"), -1) << "a missing archive finds nothing";
    EXPECT_EQ(r.voices.load(), nullptr);
    EXPECT_EQ(r.cvArc.EntryCount(), 1u);
    EXPECT_EQ(r.buffers.large.size(), LoadBuffers::kLargeSize);
    EXPECT_EQ(r.buffers.small.size(), LoadBuffers::kSmallSize);
}

TEST(EngineCore, MissingGameFolderIsReportedAndStartupFails) {
    Engine e;
    EXPECT_FALSE(e.app->Startup(e.dir / "nowhere"));
    auto trace = e.Trace();
    // The trace must hold the message box and nothing else, and the size is asserted before its
    // first line is read.
    ASSERT_EQ(trace.size(), 1u);
    EXPECT_NE(trace[0].find("box QOR|ゲームフォルダが見つかりません。"), std::string::npos)
        << trace[0];
}

TEST(EngineCore, PassesSleepOneMillisecondWhileQuickAndYieldAfterALongFrame) {
    Engine e;
    ASSERT_TRUE(e.Start());
    CQorBase& core = *e.app->Core();
    // The first pass sets the time that the next one is measured from. Without it, the first of
    // the counted passes might not sleep its millisecond.
    core.FrameLoopPass();
    const uint32_t start = e.Now();
    for (int i = 0; i < 100; ++i) ASSERT_EQ(core.FrameLoopPass(), 1);
    EXPECT_EQ(e.Now() - start, 100u);
    // Fifty milliseconds is past the limit of 34, so the next pass must leave the clock where it
    // is.
    static_cast<platform::VirtualClock&>(e.platform->clock()).Advance(50);
    const uint32_t before = e.Now();
    core.FrameLoopPass();
    EXPECT_EQ(e.Now(), before) << "34 ms or more since the last pass: only a yield";
}

TEST(EngineCore, QuitConfirmationYesClosesNoGoesOn) {
    struct Case {
        platform::AnswerPolicy answer;
        bool closes;
    } cases[] = {{platform::AnswerPolicy::Yes, true},
                 {platform::AnswerPolicy::No, false},
                 {platform::AnswerPolicy::Cancel, false}};
    for (const Case& c : cases) {
        Engine e(c.answer);
        ASSERT_TRUE(e.Start());
        e.platform->queue().Post({platform::Msg::Close});
        // The close message is handled within this one pass, including the question and its
        // answer. A return of 0 tells the loop to end.
        const int more = e.app->Core()->FrameLoopPass();
        auto trace = e.Trace();
        // Calling back() on an empty vector is undefined, so the test stops here if nothing was
        // traced.
        ASSERT_FALSE(trace.empty());
        EXPECT_NE(trace.back().find("box 確認|終了してもよろしいですか？"), std::string::npos);
        EXPECT_EQ(more, c.closes ? 0 : 1);
        EXPECT_EQ(e.app->State(), c.closes ? AppState::Destroyed : AppState::Active);
        EXPECT_EQ(e.app->Core()->QuitFlag(), c.closes);
        EXPECT_EQ(e.platform->video().HasWindow(), !c.closes);
    }
}

TEST(EngineCore, BlendTables) {
    Engine e;
    ASSERT_TRUE(e.Start());
    const BlendTables& t = e.app->Core()->Tables();
    // The product is divided by 255 and rounded: 127 * 200 / 255 is 99.6 and gives 100.
    struct Case {
        int a, b, mul;
    } mul[] = {{0, 255, 0}, {255, 255, 255}, {255, 0, 0}, {127, 200, 100}, {1, 255, 1}};
    for (const Case& c : mul) EXPECT_EQ(t.Multiply(c.a, c.b), c.mul) << c.a << "," << c.b;
    // The source has weight k and the target 255 - k. For k 128, 100 gives 50 and 50 gives 25,
    // which add up to 75.
    struct BlendCase {
        int k, s, d, out;
    } blend[] = {{255, 10, 200, 10},
                 {0, 10, 200, 200},
                 {128, 255, 255, 255},
                 {128, 100, 50, 75},
                 {128, 0, 0, 0}};
    for (const BlendCase& c : blend)
        EXPECT_EQ(t.Blend(c.k, c.s, c.d), c.out) << c.k << "," << c.s << "," << c.d;
    // The steps sample the table instead of walking all 16 million combinations. Both ends of k
    // are included, since 17 * 15 is 255.
    for (int k = 0; k < 256; k += 17)
        for (int s = 0; s < 256; s += 5)
            for (int d = 0; d < 256; d += 7)
                ASSERT_EQ(t.Blend(k, s, d),
                          std::min(255, t.Multiply(k, s) + t.Multiply(255 - k, d)));
}

}  // namespace

namespace {

TEST(MainWindow, CentredOnTheDesktopNeverBeyondTheTopLeft) {
    struct Case {
        // The position is half the space left over: (1920 - 806) / 2 is 557 and (1080 - 649) / 2
        // is 215, rounded down. One spare pixel gives 0.
        int desktopW, desktopH, outerW, outerH, x, y;
    } cases[] = {
        {1920, 1080, 806, 649, 557, 215},
        {800, 600, 806, 649, 0, 0},  // larger than the desktop: max(1, negative) / 2
        {801, 601, 800, 600, 0, 0},
        {1024, 768, 800, 600, 112, 84},
    };
    for (const Case& c : cases) {
        auto r = qor::CentredWindow({0, 0, c.desktopW, c.desktopH}, c.outerW, c.outerH);
        EXPECT_EQ(r.x, c.x) << c.desktopW;
        EXPECT_EQ(r.y, c.y) << c.desktopH;
    }
}

}  // namespace
