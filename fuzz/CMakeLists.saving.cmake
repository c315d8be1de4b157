gp_fuzz(fuzz_savemark savemark_fuzz.cpp DEPS gp_win32)
