gp_bench(bench_adjust_dialog adjust_dialog_bench.cpp DEPS gp_ui_adjust)
include(${PROJECT_SOURCE_DIR}/cmake/VersionBlock.cmake)
gp_version_block(bench_adjust_dialog)
