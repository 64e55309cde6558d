// The places of the script's words, which loading records (load/places.h).
#include "interp/run_state.h"

Word_places word_places;
