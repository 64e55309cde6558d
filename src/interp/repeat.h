// The repeat markers: "_Glorp_" opens a stretch, "_Qo_" sends the
// position back once so that the stretch runs twice.
#pragma once

// A "_Glorp_" under the position: remember it and step past it.
void Repeat_start();

// A "_Qo_" under the position: go back behind the latest open "_Glorp_",
// marking this "_Qo_" to be passed over when the position next reaches it.
void Repeat_end();
