#pragma once

#include <string>
#include <typeinfo>

namespace tarvo {

// The name of an object's class without its namespaces ("TNFSeWClass"), for the messages that
// name the class an operation is missing in.
std::string NomeDaClasse(const std::type_info& Tipo);

}  // namespace tarvo
