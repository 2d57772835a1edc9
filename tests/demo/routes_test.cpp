// The demo played headless from the title to each ending by its input file: every line of the
// route in order, the choice between them, and a clean end at the title's "おわる" button.
#include "demo_support.h"

namespace {

using namespace qortest;

void PlayRoute(const std::string& input, const std::string& ending) {
    if (!DemoBuilt()) GTEST_SKIP() << "the demo is not built (scripts/build-demo)";
    TempDir dir;
    CopyDemo(dir / "game");
    const std::string trace = dir / "trace.txt";
    ASSERT_EQ(
        RunCommand(QorBinary() + " --headless --input " + QOR_SOURCE_DIR + "/demo/tests/" + input +
                   " --until-stop --trace " + trace + " " + (dir / "game") + " >/dev/null 2>&1"),
        0);

    std::vector<std::string> expected = ScriptTextEvents("STORY");
    const size_t storyLines = expected.size();
    for (const std::string& e : ScriptTextEvents(ending)) expected.push_back(e);

    std::vector<std::string> texts;
    size_t choiceAt = std::string::npos;
    std::vector<std::string> boxes;
    for (const TraceEvent& e : ReadTrace(trace)) {
        if (e.what.rfind("text ", 0) == 0) texts.push_back(e.what);
        if (e.what == kDemoChoice) choiceAt = texts.size();
        if (e.what.rfind("box ", 0) == 0) boxes.push_back(e.what);
    }
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(choiceAt, storyLines) << "the choice comes between the story and the ending";
    // The only question is the one "おわる" asks at the end.
    ASSERT_EQ(boxes.size(), 1u) << boxes.front();
    EXPECT_EQ(boxes[0], "box 確認|終了してもよろしいですか？");
}

TEST(DemoRoutes, RouteAEndsWithTheLanterns) {
    PlayRoute("route-a.txt", "ROUTE_A");
}
TEST(DemoRoutes, RouteBEndsOnTheMorningAfter) {
    PlayRoute("route-b.txt", "ROUTE_B");
}

}  // namespace
