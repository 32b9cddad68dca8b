// Carries the precompiled test framework headers that every test program reuses.
