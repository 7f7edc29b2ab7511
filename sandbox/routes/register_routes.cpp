#include "sandbox_server.h"

// Each area of the API adds its endpoints here as it is built.
void registerSandboxRoutes(SandboxServer &server) { Q_UNUSED(server); }
