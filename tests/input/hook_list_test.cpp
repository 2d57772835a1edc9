// The window's hook list: order, duplicates, removal while dispatching, first nonzero answer.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "input/win_hook.h"

namespace {

using qor::CWinHookList;
using qor::platform::Message;
using qor::platform::Msg;

// Hooks append their name to a shared log and return a chosen answer, so the log shows which hooks
// a dispatch reached and in what order. An optional callback runs inside the call and lets a test
// change the list while it is being walked. The list is given bare pointers, so each test declares
// its hooks before the list.
struct Hook : qor::IWinHook {
    Hook(std::string name, std::string& log, intptr_t answer = 0)
        : name(std::move(name)), log(log), answer(answer) {}
    intptr_t HandleMessage(const Message&) override {
        log += name;
        // Calling an empty std::function throws, so hooks without a callback skip this.
        if (onCall) onCall();
        return answer;
    }
    std::string name;
    std::string& log;
    intptr_t answer;
    std::function<void()> onCall;
};

TEST(HookList, CallsInOrderUntilTheFirstNonzeroAnswer) {
    std::string log;
    Hook a("a", log), b("b", log, 7), c("c", log, 9);
    CWinHookList list;
    list.AddHook(&a);
    list.AddHook(&b);
    list.AddHook(&c);
    // The answer 7 from b ends the walk, so c is never asked for its 9.
    EXPECT_EQ(list.Dispatch({Msg::Paint}), 7);
    EXPECT_EQ(log, "ab");
}

TEST(HookList, DuplicatesAreCalledTwiceAndRemovedTogether) {
    std::string log;
    Hook a("a", log), b("b", log);
    CWinHookList list;
    list.AddHook(&a);
    list.AddHook(&b);
    list.AddHook(&a);
    EXPECT_EQ(list.Dispatch({Msg::Paint}), 0);
    EXPECT_EQ(log, "aba");
    list.RemoveHook(&a);
    log.clear();
    list.Dispatch({Msg::Paint});
    EXPECT_EQ(log, "b");
    // One removal took out both entries of a, leaving only b.
    EXPECT_EQ(list.Count(), 1u);
}

TEST(HookList, HooksChangedDuringDispatch) {
    std::string log;
    Hook a("a", log), b("b", log), c("c", log), d("d", log);
    CWinHookList list;
    list.AddHook(&a);
    list.AddHook(&b);
    list.AddHook(&c);
    // a removes c (not called any more) and adds d (called from the next message on); b removes
    // itself while it runs.
    a.onCall = [&] {
        list.RemoveHook(&c);
        list.AddHook(&d);
    };
    b.onCall = [&] { list.RemoveHook(&b); };
    list.Dispatch({Msg::Paint});
    EXPECT_EQ(log, "ab");
    // Without this, a would add d a second time on the next dispatch.
    a.onCall = nullptr;
    log.clear();
    list.Dispatch({Msg::Paint});
    EXPECT_EQ(log, "ad");
}

TEST(HookList, ClearedListAnswersZero) {
    std::string log;
    Hook a("a", log, 1);
    CWinHookList list;
    list.AddHook(&a);
    list.ClearHooks();
    // A hook still in the list would have answered 1.
    EXPECT_EQ(list.Dispatch({Msg::Close}), 0);
    EXPECT_EQ(log, "");
}

}  // namespace
