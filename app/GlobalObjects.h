// The global objects built at start-up and torn down at exit.
#pragma once

// Loads the preferences. Throws what the loading throws (TXOwl with a message id).
void ConstructGlobals();
// Saves the preferences (unless started for automation) and releases the outside servers.
void DestructGlobals();
