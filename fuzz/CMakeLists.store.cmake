gp_fuzz(fuzz_store store_fuzz.cpp DEPS gp_picture)
