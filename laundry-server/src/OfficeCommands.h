#pragma once

namespace laundry {

// The office's commands of the laundry-server program, each given the whole
// command line and returning the exit status:
//   init --db FILE
//   masterdata import --db FILE [--dry-run] DIR
//   masterdata export --db FILE DIR
//   counts export --db FILE [--since TIME] [--format csv|json]
//   counts confirm|reject --db FILE UPLOAD
//   par factor --db FILE [FACTOR]
//   user add NAME --db FILE (password on standard input) | remove NAME | list
int RunInit(int argc, char** argv);
int RunMasterData(int argc, char** argv);
int RunCounts(int argc, char** argv);
int RunUser(int argc, char** argv);
int RunPar(int argc, char** argv);

}  // namespace laundry
