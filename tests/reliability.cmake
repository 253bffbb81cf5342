# Floods of records through the event stream, and operations used out of order or with
# input that makes no sense.
tavro_add_test(test_floods test_floods.cpp)
tavro_add_test(test_misuse test_misuse.cpp)
