#pragma once

// Listener<Hint> and UIListener<Hint> live beside the broadcaster they register with.
#include "PryxShared/Utils/Broadcaster.h"
