// The scenario compiler: Shift-JIS script text into a group's node list.
#pragma once

#include <string>
#include <string_view>

namespace velmor::TextScript {

class ScriptStateGroup;
class ScriptStateNode;

// Compiles `text` into `group`, whose list must be empty; numbers the page breaks and
// ends the list with the end node. Returns 0; errors are raised as ExceptionHandleT
// with the script name as source, after their debug line.
int Compile(ScriptStateGroup& group, std::string_view text, std::u16string_view scriptName);

// The page break before the first label `name` (ignoring case), or none when there is
// no such label. A label without a page break before it raises ScriptError2 on the
// label's line.
ScriptStateNode* FindLabel(ScriptStateGroup& group, std::u16string_view name);

} // namespace velmor::TextScript
