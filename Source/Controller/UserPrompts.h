#pragma once

// The prompts live with the shared views; controllers keep including them from here.
#include "PryxShared/View/UserPrompts.h"
