# The Python package as a wheel, build/<flavour>/python/kwdll-<version>-py3-none-any.whl,
# written by python/make_wheel.py with the standard library alone: `pip install FILE`
# then works in any venv, offline, without setuptools' bdist_wheel.
find_package(Python3 COMPONENTS Interpreter)
if(NOT Python3_Interpreter_FOUND)
  message(STATUS "No Python 3 interpreter: the kwdll wheel is not built")
  return()
endif()

set(KW_PYTHON_SOURCE ${PROJECT_SOURCE_DIR}/python)
set(KW_PYTHON_WHEEL ${PROJECT_BINARY_DIR}/python/kwdll-${PROJECT_VERSION}-py3-none-any.whl)
file(GLOB_RECURSE kw_python_files CONFIGURE_DEPENDS ${KW_PYTHON_SOURCE}/kwdll/*.py)
add_custom_command(
  OUTPUT ${KW_PYTHON_WHEEL}
  COMMAND Python3::Interpreter ${KW_PYTHON_SOURCE}/make_wheel.py ${KW_PYTHON_SOURCE}
          ${PROJECT_BINARY_DIR}/python --version ${PROJECT_VERSION}
  DEPENDS ${KW_PYTHON_SOURCE}/make_wheel.py ${KW_PYTHON_SOURCE}/pyproject.toml
          ${KW_PYTHON_SOURCE}/README.md ${kw_python_files}
  COMMENT "Writing the Python wheel kwdll-${PROJECT_VERSION}-py3-none-any.whl"
  VERBATIM)
add_custom_target(kwdll_wheel ALL DEPENDS ${KW_PYTHON_WHEEL})
