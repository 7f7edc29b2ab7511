#pragma once

#include <QApplication>
#include <benchmark/benchmark.h>

// The main of a benchmark of widgets and painting: an offscreen application
// around Google Benchmark's run.
#define KELVO_WIDGET_BENCH_MAIN()                                                                                      \
    int main(int argc, char **argv) {                                                                                  \
        qputenv("QT_QPA_PLATFORM", "offscreen");                                                                       \
        QApplication app(argc, argv);                                                                                  \
        benchmark::Initialize(&argc, argv);                                                                            \
        benchmark::RunSpecifiedBenchmarks();                                                                           \
        benchmark::Shutdown();                                                                                         \
        return 0;                                                                                                      \
    }
