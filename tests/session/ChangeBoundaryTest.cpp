// The change boundary: which hooks run around work that finishes or fails, and what the caller
// is handed back.
#include "session/ChangeBoundary.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

namespace gf {
namespace {

// Notes which hooks ran, in order; Rollback throws when told to.
struct HookLog {
    std::string ran;
    bool rollbackThrows = false;
    TGuardHooks Hooks() {
        return {[this] { ran += "B"; }, [this] { ran += "E"; },
                [this] {
                    ran += "R";
                    if (rollbackThrows)
                        throw std::runtime_error("restore failed");
                }};
    }
};

class ChangeBoundaryTest : public testing::Test {
protected:
    void TearDown() override { SetGuardHooks({}); }
};

// The text of the exception an outcome carries ("" when it finished).
std::string Message(const TChangeOutcome& outcome) {
    if (outcome.Finished())
        return "";
    try {
        std::rethrow_exception(outcome.Error);
    } catch (const std::bad_alloc&) {
        return "bad_alloc";
    } catch (const std::exception& e) {
        return e.what();
    } catch (int value) {
        return "int " + std::to_string(value);
    }
}

TEST_F(ChangeBoundaryTest, HooksBracketWorkAndFailuresComeBackInTheOutcome) {
    struct Case {
        const char* name;
        void (*work)(std::string& ran);
        bool rollbackThrows;
        std::string ran;     // hooks and work (W) in the order they ran
        std::string message; // the failure handed back
        bool notRestored;
    };
    const Case cases[] = {
        {"finishes", [](std::string& ran) { ran += "W"; }, false, "BWE", "", false},
        {"throws an error",
         [](std::string& ran) {
             ran += "W";
             throw std::runtime_error("The disk went away.");
         },
         false, "BWR", "The disk went away.", false},
        {"runs out of memory",
         [](std::string& ran) {
             ran += "W";
             throw std::bad_alloc();
         },
         false, "BWR", "bad_alloc", false},
        {"throws something else",
         [](std::string& ran) {
             ran += "W";
             throw 42;
         },
         false, "BWR", "int 42", false},
        // The first failure is the one reported; the failed restore only adds to it.
        {"fails and cannot be taken back",
         [](std::string& ran) {
             ran += "W";
             throw std::runtime_error("first");
         },
         true, "BWR", "first", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HookLog log;
        log.rollbackThrows = c.rollbackThrows;
        SetGuardHooks(log.Hooks());
        const TChangeOutcome outcome = RunInChange([&] { c.work(log.ran); });
        EXPECT_EQ(log.ran, c.ran);
        EXPECT_EQ(outcome.Finished(), c.message.empty());
        EXPECT_EQ(Message(outcome), c.message);
        EXPECT_EQ(outcome.NotRestored, c.notRestored);
    }
}

TEST_F(ChangeBoundaryTest, AFailingBeginIsTakenBackAndTheWorkNeverRuns) {
    std::string ran;
    SetGuardHooks({[&] {
                       ran += "B";
                       throw std::bad_alloc();
                   },
                   [&] { ran += "E"; }, [&] { ran += "R"; }});
    const TChangeOutcome outcome = RunInChange([&] { ran += "W"; });
    EXPECT_EQ(ran, "BR");
    EXPECT_EQ(Message(outcome), "bad_alloc");
}

TEST_F(ChangeBoundaryTest, WithoutHooksWorkRunsAndItsFailureStillComesBack) {
    bool ran = false;
    EXPECT_TRUE(RunInChange([&] { ran = true; }).Finished());
    EXPECT_TRUE(ran);
    const TChangeOutcome outcome = RunInChange([] { throw std::runtime_error("no hooks"); });
    EXPECT_EQ(Message(outcome), "no hooks");
    EXPECT_FALSE(outcome.NotRestored);
}

} // namespace
} // namespace gf
