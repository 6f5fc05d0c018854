#pragma once

class QProcessEnvironment;
class QString;

namespace velmora::platform {

// Lets a helper program that lives in a subfolder of the program folder load
// the shared libraries shipped beside the main executable. Windows looks for
// a program's DLLs beside it and on PATH only, so the program folder goes in
// front of PATH there; elsewhere the libraries are found without help.
void add_program_folder_to_library_path(QProcessEnvironment& env, const QString& program_dir);

}  // namespace velmora::platform
