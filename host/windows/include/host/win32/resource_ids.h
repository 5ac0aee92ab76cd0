#pragma once

// Resource identifiers shared by marlinvox.rc and the code.
#define IDI_APP_ICON 101
