#pragma once

// The look's colours and text styles now live with the theme (util/theme.h);
// this name stays for code written against it.
#include "util/theme.h"
