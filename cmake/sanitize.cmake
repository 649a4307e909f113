if(MW_SANITIZE)
  message(STATUS "Sanitizer build: ${MW_SANITIZE}")
  add_compile_options(-fsanitize=${MW_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=${MW_SANITIZE})
endif()
# Armadillo's bounds checks stay on except in Release.
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  add_compile_definitions(ARMA_NO_DEBUG)
endif()
