#pragma once

#include "native_plugin_entry_points.h"
