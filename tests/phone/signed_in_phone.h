#pragma once

#include "phone/phone_fixture.h"
#include "util/firm.h"

#include <memory>
#include <optional>

namespace phonetest {

struct StartArgs {
    bool signIn = true;          // false: the app stays at its sign-in form
    std::optional<int> billType; // the bill type whose name the sign-in must have brought
};

// A sandbox of its own and the phone app over it, made anew for each test: a
// test class inherits it, starts it in init() and stops it in cleanup().
class SignedInPhone {
protected:
    std::unique_ptr<TestSandbox> sb;
    std::unique_ptr<PhoneApp> app;

    // False when the sign-in or the wait for the bill type failed.
    bool start(StartArgs args = {}) {
        sb = std::make_unique<TestSandbox>();
        forgetDevice();
        app = std::make_unique<PhoneApp>();
        if (args.signIn && !app->signIn())
            return false;
        const std::optional<int> type = args.billType;
        return !type || QTest::qWaitFor([type] { return Firm::billConfigList.contains(*type); }, kelvo::test::kPatienceMs);
    }
    void stop() {
        app.reset();
        sb.reset();
    }
};

} // namespace phonetest
