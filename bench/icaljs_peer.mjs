// Parse + write of a calendar with ical.js (npm), a benchmark-only peer installed by
// scripts/bench.sh.
//
//   node icaljs_peer.mjs MODULE_DIR time FILE RUNS      median CPU time of parse + write
//   node icaljs_peer.mjs MODULE_DIR write FILE OUT      the text written back, for the agreement check
//   node icaljs_peer.mjs MODULE_DIR memory FILE         one parse + write, then the peak resident size
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

const [moduleDir, mode, file, extra] = process.argv.slice(2);
const ICAL = (await import(pathToFileURL(join(moduleDir, "node_modules", "ical.js", "dist", "ical.js")).href)).default;

function parseAndWrite(text) {
  return ICAL.stringify(ICAL.parse(text));
}

function cpuMilliseconds(work) {
  const begin = process.cpuUsage();
  work();
  const used = process.cpuUsage(begin);
  return (used.user + used.system) / 1000;
}

const text = readFileSync(file, "utf8");
if (mode === "write") {
  writeFileSync(extra, parseAndWrite(text));
} else if (mode === "memory") {
  const written = parseAndWrite(text);
  const peak = process.resourceUsage().maxRSS / 1024;
  console.log(`ical.js peak ${peak.toFixed(1)} MiB (${Buffer.byteLength(written)} bytes written)`);
} else if (mode === "time") {
  const times = [];
  for (let run = 0; run < Number(extra); ++run) times.push(cpuMilliseconds(() => parseAndWrite(text)));
  times.sort((a, b) => a - b);
  const middle = Math.floor(times.length / 2);
  const median = times.length % 2 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
  console.log(`${"parse+write".padEnd(14)} ${median.toFixed(1).padStart(8)} ms (ical.js)`);
} else {
  console.error("usage: icaljs_peer.mjs MODULE_DIR time FILE RUNS | write FILE OUT | memory FILE");
  process.exit(2);
}
