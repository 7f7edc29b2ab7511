#pragma once

#include <QString>

struct SandboxRequest;

// The signature the service expects of a request: every query entry but
// "sign" as key + value, every member of a JSON object body as key + its JSON
// text as sent (null as ""), sorted, joined, the salt appended, MD5 in upper-case hex.
QString sandboxSignature(const SandboxRequest &request, const QString &salt);
