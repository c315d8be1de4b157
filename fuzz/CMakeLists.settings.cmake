gp_fuzz(fuzz_commandline commandline_fuzz.cpp DEPS gp_lib)
gp_fuzz(fuzz_regstore regstore_fuzz.cpp DEPS gp_win32)
gp_fuzz(fuzz_versionblock versionblock_fuzz.cpp DEPS gp_win32)
