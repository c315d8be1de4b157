gp_fuzz(fuzz_handover handover_fuzz.cpp DEPS gp_ui_services)
