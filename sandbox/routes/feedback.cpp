/*
 * Takes one feedback message per request, checks its text and picture, and keeps it in the list
 * that SandboxFeedback holds for this server. A refused message leaves that list as it was.
 */
#include "sandbox_accounts.h"
#include "sandbox_cos.h"
#include "sandbox_feedback.h"
#include "sandbox_server.h"
#include "sandbox_values.h"

// other/config/feedback: a user's opinion, with an optional picture that must
// already be stored in the firm's feedback folder.
void register_feedback(SandboxServer &server) {
    server.route(QStringLiteral("POST"), QStringLiteral("other/config/feedback"), [&server](const SandboxRequest &r) {
        const nlohmann::ordered_json body = r.jsonBody();
        if (!body.is_object())
            return SandboxReply::refusal(QStringLiteral("需要 JSON 对象"));
        const QString content = sandbox_json::textOf(body, "content");
        if (content.isEmpty())
            return SandboxReply::refusal(QStringLiteral("反馈内容不能为空"));
        const QString image = sandbox_json::textOf(body, "image");
        if (!image.isEmpty()) {
            const auto me = sandboxLoginRecord(r.account);
            // The folder carries the firm id, so a picture counts only in the user's own firm;
            // without a login record or firm id it is "sys/feedback/0/".
            const QString folder = QStringLiteral("sys/feedback/%1/").arg(me ? me->value("firm_id", 0) : 0);
            if (!image.startsWith(folder) || !SandboxCos::of(server).contains(image))
                return SandboxReply::refusal(QStringLiteral("反馈图片不存在，请重新上传"));
        }
        nlohmann::ordered_json kept = body;
        // Set after the copy, so an "account" key in the body is overwritten by the account of the
        // request.
        kept["account"] = r.account.toStdString();
        SandboxFeedback::of(server).received.append(kept);
        return SandboxReply::ok();
    });
}
