gp_fuzz(fuzz_sle sle_fuzz.cpp DEPS gp_lib)
