#pragma once
// The lessons' steps for the run's watchdog (core/WatchReport.h): the supermarket loop while
// it runs, and the cafe sequence once the cafe is bought and until it is done, each with its
// stored step, so a lesson that stays on one step is seen.
namespace WatchReport {
class Sink;
}

namespace TutorialWatch {
void Report(WatchReport::Sink& sink);
}
