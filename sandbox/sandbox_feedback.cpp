/*
 * Finds the feedback store among the server's direct children, or makes one that the server owns.
 */
#include "sandbox_feedback.h"

#include "sandbox_server.h"

SandboxFeedback::SandboxFeedback(SandboxServer &server) : QObject(&server) {}

SandboxFeedback &SandboxFeedback::of(SandboxServer &server) {
    auto *kept = server.findChild<SandboxFeedback *>(QString(), Qt::FindDirectChildrenOnly);
    return kept ? *kept : *new SandboxFeedback(server);
}
