// The peer of the registry import benchmark: reads the same generated CSV into an in-memory
// table with one thread and prints "PEER rows=<n> ns_per_row=<median>" over the runs.
// Usage: node read_csv.mjs FILE [RUNS]
//        node read_csv.mjs FILE serve   (one run and one PEER line per line read from stdin,
//                                        until stdin closes: the bench runs it beside its own)
import { DuckDBInstance } from '@duckdb/node-api';
import { createInterface } from 'node:readline';

const [file, runsText] = process.argv.slice(2);
if (!file) {
    console.error('Usage: node read_csv.mjs FILE [RUNS | serve]');
    process.exit(2);
}
const quoted = "'" + file.replaceAll("'", "''") + "'";

// One read into a fresh database, so that nothing is cached from the run before.
async function run() {
    const instance = await DuckDBInstance.create(':memory:', { threads: '1' });
    const connection = await instance.connect();
    const start = process.hrtime.bigint();
    await connection.run(`CREATE TABLE members AS SELECT * FROM read_csv(${quoted}, header = true)`);
    const elapsed = Number(process.hrtime.bigint() - start);
    const count = await connection.runAndReadAll('SELECT count(*) FROM members');
    const rows = Number(count.getRows()[0][0]);
    connection.closeSync();
    instance.closeSync();
    return { rows, elapsed };
}

function report(rows, elapsed) {
    console.log(`PEER rows=${rows} ns_per_row=${(elapsed / Math.max(rows, 1)).toFixed(1)}`);
}

if (runsText === 'serve') {
    for await (const _ of createInterface({ input: process.stdin })) {
        const { rows, elapsed } = await run();
        report(rows, elapsed);
    }
} else {
    const runs = Math.max(1, Number(runsText ?? 5));
    const times = [];
    let rows = 0;
    for (let i = 0; i < runs; ++i) {
        const result = await run();
        rows = result.rows;
        times.push(result.elapsed);
    }
    times.sort((a, b) => a - b);
    report(rows, times[Math.floor(times.length / 2)]);
}
